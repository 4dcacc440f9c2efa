object FRest: TFRest
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Восстановление технологических установок'
  ClientHeight = 470
  ClientWidth = 640
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnActivate = FormActivate
  OnHide = FormHide
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 6
    Caption = 'Тип станции'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object gTyp: TVAZideRu
    Left = 8
    Top = 22
    Width = 320
    Height = 300
    DataSource = dsProt
    Flat = True
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    ShowHint = False
    TabOrder = 0
    EditActions = [geaCopyEh]
    ReadOnly = True
    Columns = <
      item
        FieldName = 'Order'
        Width = 40
      end
      item
        FieldName = 'Typ'
        Width = 150
      end
      item
        FieldName = 'Synh'
        Width = 60
      end>
  end
  object Label2: TLabel
    Left = 340
    Top = 6
    Caption = 'Состояние блоков ТУ'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Panel1: TPanel
    Left = 340
    Top = 22
    Width = 290
    Height = 318
    BevelInner = bvLowered
    TabOrder = 1
    object Label3: TLabel
      Left = 70
      Top = 4
      Caption = 'Ошибка контрольной суммы'
      Font.Charset = RUSSIAN_CHARSET
      Font.Color = clMaroon
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object cb1: TCheckBox
      Left = 8
      Top = 22
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Коррекция измерителей'
      TabOrder = 0
    end
    object cb2: TCheckBox
      Left = 8
      Top = 40
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры регуляторов'
      TabOrder = 1
    end
    object cb4: TCheckBox
      Left = 8
      Top = 58
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры датчиков температур'
      TabOrder = 2
    end
    object cb8: TCheckBox
      Left = 8
      Top = 76
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры защит'
      TabOrder = 3
    end
    object cb16: TCheckBox
      Left = 8
      Top = 94
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры прерывестого режима'
      TabOrder = 4
    end
    object cb32: TCheckBox
      Left = 8
      Top = 112
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Режима синхронизации'
      TabOrder = 5
    end
    object cb64: TCheckBox
      Left = 8
      Top = 130
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры счетчика  электроэнергии'
      TabOrder = 6
    end
    object cb128: TCheckBox
      Left = 8
      Top = 148
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Коррекции измерителей заводские'
      TabOrder = 7
    end
    object cb256: TCheckBox
      Left = 8
      Top = 166
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Коэффициенты верхнего уровня'
      TabOrder = 8
    end
    object cb512: TCheckBox
      Left = 8
      Top = 184
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Информация о станции'
      TabOrder = 9
    end
    object cb1024: TCheckBox
      Left = 8
      Top = 202
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Информация о  модуле1'
      TabOrder = 10
    end
    object cb2048: TCheckBox
      Left = 8
      Top = 220
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Информация о модуле 2'
      TabOrder = 11
    end
    object cb4096: TCheckBox
      Left = 8
      Top = 238
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры датчика температуры 1'
      TabOrder = 12
    end
    object cb8192: TCheckBox
      Left = 8
      Top = 256
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры датчика температуры 2'
      TabOrder = 13
    end
    object cb16384: TCheckBox
      Left = 8
      Top = 274
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры датчика температуры 3'
      TabOrder = 14
    end
    object cb32768: TCheckBox
      Left = 8
      Top = 292
      Width = 272
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Параметры датчика температуры 4'
      TabOrder = 15
    end
  end
  object cbEn: TCheckBox
    Left = 8
    Top = 330
    Width = 320
    Height = 17
    Caption = 'Разрешение режима восстановления'
    Checked = True
    State = cbChecked
    TabOrder = 2
    OnClick = cbEnClick
  end
  object BitBtn19: TBitBtn
    Left = 8
    Top = 356
    Width = 320
    Height = 25
    Caption = 'Восстановить поврежденные блоки'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 3
    OnClick = BitBtn19Click
  end
  object BitBtn1: TBitBtn
    Left = 8
    Top = 386
    Width = 320
    Height = 25
    Caption = 'Записать заводские ТУ для выбранного типа'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 4
    OnClick = BitBtn1Click
  end
  object BitBtn2: TBitBtn
    Left = 8
    Top = 386
    Width = 320
    Height = 25
    Caption = 'Считать прототип заводских ТУ'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 5
    OnClick = BitBtn2Click
  end
  object BitBtn3: TBitBtn
    Left = 8
    Top = 416
    Width = 320
    Height = 25
    Caption = 'Записать заводские коды датчиков температуры'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 6
    OnClick = BitBtn3Click
  end
  object Button1: TButton
    Left = 340
    Top = 416
    Width = 290
    Height = 25
    Caption = 'Выход'
    TabOrder = 7
    OnClick = Button1Click
  end
  object dsProt: TDataSource
    DataSet = DM.tProt
  end
end
