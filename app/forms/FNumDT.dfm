object FNumDT: TFNumDT
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Ввод информации о станции'
  ClientHeight = 200
  ClientWidth = 400
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 12
    Top = 12
    Caption = '№ станции'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object eNumSt: TDBNumberEditEh
    Left = 12
    Top = 28
    Width = 170
    Height = 21
    DisplayFormat = '0'
    TabOrder = 0
    Visible = True
  end
  object Label4: TLabel
    Left = 210
    Top = 12
    Caption = 'Дата изг. станции'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object eDTSt: TDBDateTimeEditEh
    Left = 210
    Top = 28
    Width = 170
    Height = 21
    Kind = dtkDateEh
    TabOrder = 1
    Visible = True
  end
  object Label2: TLabel
    Left = 12
    Top = 56
    Caption = '№ модуля 1'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object eNumM1: TDBNumberEditEh
    Left = 12
    Top = 72
    Width = 170
    Height = 21
    DisplayFormat = '0'
    TabOrder = 2
    Visible = True
  end
  object Label5: TLabel
    Left = 210
    Top = 56
    Caption = 'Дата изг. модуля 1'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object eDTM1: TDBDateTimeEditEh
    Left = 210
    Top = 72
    Width = 170
    Height = 21
    Kind = dtkDateEh
    TabOrder = 3
    Visible = True
  end
  object Label3: TLabel
    Left = 12
    Top = 100
    Caption = '№ модуля 2'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object eNumM2: TDBNumberEditEh
    Left = 12
    Top = 116
    Width = 170
    Height = 21
    DisplayFormat = '0'
    TabOrder = 4
    Visible = True
  end
  object Label6: TLabel
    Left = 210
    Top = 100
    Caption = 'Дата изг. модуля 2'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object eDTM2: TDBDateTimeEditEh
    Left = 210
    Top = 116
    Width = 170
    Height = 21
    Kind = dtkDateEh
    TabOrder = 5
    Visible = True
  end
  object BitBtn9: TBitBtn
    Left = 12
    Top = 150
    Width = 170
    Height = 28
    Caption = 'Продолжить'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 6
    OnClick = BitBtn9Click
  end
  object BitBtn2: TBitBtn
    Left = 12
    Top = 150
    Width = 170
    Height = 28
    Caption = 'Продолжить'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 7
    OnClick = BitBtn2Click
  end
  object BitBtn1: TBitBtn
    Left = 210
    Top = 150
    Width = 170
    Height = 28
    Caption = 'Отменить'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 8
    OnClick = BitBtn1Click
  end
end
