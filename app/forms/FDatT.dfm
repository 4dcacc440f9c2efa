object FDatT: TFDatT
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Параметры датчиков температуры'
  ClientHeight = 580
  ClientWidth = 760
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnHide = FormHide
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 6
    Caption = 'Датчик температуры'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object gParamDat: TVAZideRu
    Left = 8
    Top = 22
    Width = 340
    Height = 110
    DataSource = DM.dsParamDat
    Flat = True
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    ShowHint = False
    TabOrder = 0
    Columns = <
      item
        FieldName = 'Имя'
        Title.Caption = 'Имя'
        Width = 128
      end
      item
        FieldName = 'Тип'
        Title.Caption = 'Тип'
        Width = 102
      end
      item
        FieldName = 'Сопр'
        Title.Caption = 'R делит., Ом'
        Width = 70
      end>
  end
  object Label2: TLabel
    Left = 8
    Top = 140
    Caption = 'Параметры датчиков температур'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object gDatchik: TVAZideRu
    Left = 8
    Top = 156
    Width = 340
    Height = 330
    DataSource = DM.dsDatchik
    Flat = True
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    ShowHint = False
    TabOrder = 1
    Columns = <
      item
        FieldName = 'Температура'
        Title.Caption = 'Температура'
        Width = 72
      end
      item
        FieldName = 'Rt, Ом'
        Title.Caption = 'Rt, Ом'
        Width = 60
      end
      item
        DisplayFormat = '0.###'
        FieldName = 'Код АЦП'
        Title.Caption = 'Код АЦП'
        Width = 66
      end
      item
        FieldName = 'Тип'
        Title.Caption = 'Тип'
        Width = 60
      end>
  end
  object Label3: TLabel
    Left = 360
    Top = 6
    Caption = 'Коды датчиков во FLASH'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object gKodDatTem: TVAZideRu
    Left = 360
    Top = 22
    Width = 392
    Height = 464
    DataSource = DM.dsKodDatTem
    Flat = True
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    ShowHint = False
    TabOrder = 2
    Columns = <
      item
        FieldName = 'Код'
        Title.Caption = 'Адрес'
        Width = 60
      end
      item
        FieldName = 'Температура'
        Title.Caption = 'Код'
        Width = 70
      end
      item
        FieldName = 'Flash'
        Title.Caption = 'Ошибки'
        Width = 70
      end
      item
        FieldName = 'Датчик'
        Title.Caption = 'Датчик'
        Width = 60
      end>
  end
  object BitBtn31: TBitBtn
    Left = 8
    Top = 494
    Width = 166
    Height = 25
    Caption = 'Рассчитать коды АЦП'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clPurple
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 3
    OnClick = BitBtn4Click
  end
  object BitBtn11: TBitBtn
    Left = 182
    Top = 494
    Width = 166
    Height = 25
    Caption = 'Рассчитать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clPurple
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 4
    OnClick = BitBtn1Click
  end
  object BitBtn20: TBitBtn
    Left = 360
    Top = 494
    Width = 190
    Height = 25
    Caption = 'Записать текущий датчик'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 5
    OnClick = BitBtn20Click
  end
  object BitBtn13: TBitBtn
    Left = 556
    Top = 494
    Width = 190
    Height = 25
    Caption = 'Считать текущий датчик'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 6
    OnClick = BitBtn13Click
  end
  object BitBtn2: TBitBtn
    Left = 360
    Top = 522
    Width = 190
    Height = 25
    Caption = 'Записать все датчики'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 7
    OnClick = BitBtn2Click
  end
  object BitBtn3: TBitBtn
    Left = 556
    Top = 522
    Width = 190
    Height = 25
    Caption = 'Считать все датчики'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 8
    OnClick = BitBtn3Click
  end
  object BitBtn23: TBitBtn
    Left = 8
    Top = 522
    Width = 340
    Height = 25
    Caption = 'Выход'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 9
    OnClick = BitBtn23Click
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 561
    Width = 760
    Height = 19
    Panels = <
      item
        Width = 80
      end
      item
        Width = 130
      end
      item
        Width = 160
      end
      item
        Width = 160
      end
      item
        Width = 230
      end>
  end
end
