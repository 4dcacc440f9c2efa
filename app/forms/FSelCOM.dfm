object FSelCOM: TFSelCOM
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsSingle
  Caption = 'Ошибка'
  ClientHeight = 262
  ClientWidth = 300
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 284
    Height = 16
    Alignment = taCenter
    AutoSize = False
    Caption = 'COM-порт для связи с устройством,'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label2: TLabel
    Left = 8
    Top = 26
    Width = 284
    Height = 16
    Alignment = taCenter
    AutoSize = False
    Caption = ' указанный в файле конфигурации, '
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label3: TLabel
    Left = 8
    Top = 44
    Width = 284
    Height = 16
    Alignment = taCenter
    AutoSize = False
    Caption = 'не существует!'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label4: TLabel
    Left = 8
    Top = 68
    Width = 284
    Height = 16
    Alignment = taCenter
    AutoSize = False
    Caption = 'Выбирете используемый порт!'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object ListBox1: TListBox
    Left = 80
    Top = 92
    Width = 140
    Height = 121
    ItemHeight = 13
    TabOrder = 0
  end
  object Button1: TButton
    Left = 40
    Top = 224
    Width = 100
    Height = 28
    Caption = 'OK'
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 160
    Top = 224
    Width = 100
    Height = 28
    Caption = 'ВЫХОД'
    TabOrder = 2
    OnClick = Button2Click
  end
end
