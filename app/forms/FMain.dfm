object FMain: TFMain
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Мониторинг и конфигурирование станций типа ''ВЕРНОК'''
  Width = 1024
  Height = 735
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesigned
  OnActivate = FormActivate
  PixelsPerInch = 96
  TextHeight = 13
  object lTyp: TLabel
    Left = 8
    Top = 6
    Width = 582
    Height = 16
    AutoSize = False
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lInfSt: TStaticText
    Left = 604
    Top = 28
    Width = 404
    Height = 104
    AutoSize = False
    BorderStyle = sbsSunken
    TabOrder = 0
  end
  object lInfMod1: TStaticText
    Left = 604
    Top = 136
    Width = 404
    Height = 86
    AutoSize = False
    BorderStyle = sbsSunken
    TabOrder = 0
  end
  object lInfMod2: TStaticText
    Left = 604
    Top = 226
    Width = 404
    Height = 86
    AutoSize = False
    BorderStyle = sbsSunken
    TabOrder = 0
  end
  object mInfP: TMemo
    Left = 716
    Top = 432
    Width = 292
    Height = 192
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 1
  end
  object gMon: TVAZideRu
    Left = 8
    Top = 28
    Width = 582
    Height = 158
    DataSource = dMon
    Enabled = False
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    VertScrollBar.VisibleMode = sbNeverShowEh
    TabOrder = 2
    Columns = <
      item
        Color = clBtnFace
        ReadOnly = True
        Width = 150
      end
      item
        Color = clBtnFace
        FieldName = 'Пределы'
        ReadOnly = True
        Width = 70
      end
      item
        Color = clBtnFace
        FieldName = 'Измеряно'
        ReadOnly = True
        Width = 140
      end
      item
        Color = clBtnFace
        FieldName = 'Задано'
        ReadOnly = True
        Width = 140
      end
      item
        Color = clBtnFace
        FieldName = 'Стабилизация'
        ReadOnly = True
        Width = 60
      end
      item
        Color = clBtnFace
        FieldName = 'Ток'
        InRowLinePos = 1
        ReadOnly = True
        Width = 150
      end
      item
        Color = clBtnFace
        FieldName = 'Напряжение'
        InRowLinePos = 2
        ReadOnly = True
        Width = 150
      end
      item
        Color = clBtnFace
        FieldName = 'Потенциал'
        InRowLinePos = 3
        ReadOnly = True
        Width = 150
      end
      item
        DisplayFormat = '0.######'
        FieldName = 'maxI'
        InRowLinePos = 1
        ReadOnly = True
        Width = 70
      end
      item
        DisplayFormat = '0.######'
        FieldName = 'KfU'
        InRowLinePos = 2
        ReadOnly = True
        Width = 70
      end
      item
        DisplayFormat = '0.######'
        FieldName = 'KfP'
        InRowLinePos = 3
        ReadOnly = True
        Width = 70
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'IzmI'
        InRowLinePos = 1
        ReadOnly = True
        Width = 60
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'IzmU'
        InRowLinePos = 2
        ReadOnly = True
        Width = 60
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'IzmP'
        InRowLinePos = 3
        ReadOnly = True
        Width = 60
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'IzmIT'
        InRowLinePos = 1
        ReadOnly = True
        Width = 80
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'IzmUT'
        InRowLinePos = 2
        ReadOnly = True
        Width = 80
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'IzmPT'
        InRowLinePos = 3
        ReadOnly = True
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'PrR'
        InRowLinePos = 4
        ReadOnly = True
        Width = 220
      end
      item
        Color = clBtnFace
        FieldName = 'ZgTmY'
        InRowLinePos = 4
        ReadOnly = True
        Width = 60
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'ZadI'
        InRowLinePos = 1
        Width = 60
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'ZadU'
        InRowLinePos = 2
        Width = 60
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'ZadP'
        InRowLinePos = 3
        Width = 60
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'ZadIT'
        InRowLinePos = 1
        ReadOnly = True
        Width = 80
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'ZadUT'
        InRowLinePos = 2
        ReadOnly = True
        Width = 80
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'ZadPT'
        InRowLinePos = 3
        ReadOnly = True
        Width = 80
      end
      item
        FieldName = 'TmY'
        InRowLinePos = 4
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'ZgTmN'
        InRowLinePos = 4
        ReadOnly = True
        Width = 60
      end
      item
        FieldName = 'TmN'
        InRowLinePos = 4
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'MainSec'
        InRowLinePos = 5
        ReadOnly = True
        Width = 220
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'MainI'
        InRowLinePos = 5
        ReadOnly = True
        Width = 140
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'MainIZad'
        InRowLinePos = 5
        Width = 200
      end
      item
        Color = clBtnFace
        FieldName = 'MainSec1'
        InRowLinePos = 6
        ReadOnly = True
        Width = 220
      end
      item
        FieldName = 'StbI'
        InRowLinePos = 1
        Width = 60
      end
      item
        FieldName = 'StbU'
        InRowLinePos = 2
        Width = 60
      end
      item
        FieldName = 'StbP'
        InRowLinePos = 3
        Width = 60
      end
      item
        FieldName = 'StbPrR'
        InRowLinePos = 4
        Width = 60
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'SecI'
        InRowLinePos = 6
        ReadOnly = True
        Width = 140
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'SecIZad'
        InRowLinePos = 6
        Width = 200
      end
      item
        Color = clBtnFace
        FieldName = 'ZgInvYes'
        InRowLinePos = 7
        ReadOnly = True
        Width = 220
      end
      item
        FieldName = 'InvY'
        InRowLinePos = 7
        Width = 340
      end>
  end
  object dbDT: TVAZideRu
    Left = 8
    Top = 192
    Width = 582
    Height = 114
    DataSource = dsDT
    Enabled = False
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    ReadOnly = True
    RowPanel.Active = True
    VertScrollBar.VisibleMode = sbNeverShowEh
    TabOrder = 2
    Columns = <
      item
        Color = clBtnFace
        ReadOnly = True
        Width = 130
      end
      item
        Color = clBtnFace
        FieldName = 'Инвертор'
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'КМ'
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'Выпрямитель'
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'Датчик3'
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'Датчик4'
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'Диапазон'
        InRowLinePos = 1
        ReadOnly = True
        Width = 130
      end
      item
        FieldName = 'minD'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'maxD'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'minD1'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'maxD1'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'minD2'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'maxD2'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'minD3'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'maxD3'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'minD4'
        InRowLinePos = 1
        Width = 45
      end
      item
        FieldName = 'maxD4'
        InRowLinePos = 1
        Width = 45
      end
      item
        Color = clBtnFace
        FieldName = 'Подключен'
        InRowLinePos = 2
        ReadOnly = True
        Width = 130
      end
      item
        FieldName = 'enbD'
        InRowLinePos = 2
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'enbD1'
        InRowLinePos = 2
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'enbD2'
        InRowLinePos = 2
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'enbD3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'enbD4'
        InRowLinePos = 2
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'Измерено'
        InRowLinePos = 3
        ReadOnly = True
        Width = 130
      end
      item
        DisplayFormat = '0'
        FieldName = 'IzmD'
        InRowLinePos = 3
        ReadOnly = True
        Width = 90
      end
      item
        DisplayFormat = '0'
        FieldName = 'IzmD1'
        InRowLinePos = 3
        ReadOnly = True
        Width = 90
      end
      item
        DisplayFormat = '0'
        FieldName = 'IzmD2'
        InRowLinePos = 3
        ReadOnly = True
        Width = 90
      end
      item
        DisplayFormat = '0'
        FieldName = 'IzmD3'
        InRowLinePos = 3
        ReadOnly = True
        Width = 90
      end
      item
        DisplayFormat = '0'
        FieldName = 'IzmD4'
        InRowLinePos = 3
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'Перегрев'
        InRowLinePos = 4
        ReadOnly = True
        Width = 130
      end
      item
        FieldName = 'errD'
        InRowLinePos = 4
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'errD1'
        InRowLinePos = 4
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'errD2'
        InRowLinePos = 4
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'errD3'
        InRowLinePos = 4
        ReadOnly = True
        Width = 90
      end
      item
        FieldName = 'errD4'
        InRowLinePos = 4
        ReadOnly = True
        Width = 90
      end
      item
        Color = clBtnFace
        FieldName = 'NEnb'
        InRowLinePos = 5
        ReadOnly = True
        Width = 130
      end
      item
        FieldName = 'Enb'
        InRowLinePos = 5
        Width = 90
      end
      item
        FieldName = 'Enb1'
        InRowLinePos = 5
        Width = 90
      end
      item
        FieldName = 'Enb2'
        InRowLinePos = 5
        Width = 90
      end
      item
        FieldName = 'Enb3'
        InRowLinePos = 5
        Width = 90
      end
      item
        FieldName = 'Enb4'
        InRowLinePos = 5
        Width = 90
      end>
  end
  object gDop: TVAZideRu
    Left = 8
    Top = 312
    Width = 282
    Height = 132
    DataSource = dsDop
    Enabled = False
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    ReadOnly = True
    RowPanel.Active = True
    VertScrollBar.VisibleMode = sbNeverShowEh
    TabOrder = 2
    Columns = <
      item
        Color = clBtnFace
        FieldName = 'Выходная мощность, Вт'
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0.0'
        FieldName = 'MV'
        ReadOnly = True
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'Потребляемая мощность, Вт'
        InRowLinePos = 1
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0'
        FieldName = 'MP'
        InRowLinePos = 1
        ReadOnly = True
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'Сопротивление нагрузки, Ом'
        InRowLinePos = 2
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'R'
        InRowLinePos = 2
        ReadOnly = True
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'КПД, %'
        InRowLinePos = 3
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0.0'
        FieldName = 'KPD'
        InRowLinePos = 3
        ReadOnly = True
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'Счетчик электроэнергии, кВт*ч'
        InRowLinePos = 4
        ReadOnly = True
        Width = 200
      end
      item
        FieldName = 'CEE'
        InRowLinePos = 4
        ReadOnly = True
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'NSVR'
        InRowLinePos = 5
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0.0'
        FieldName = 'SVR'
        InRowLinePos = 5
        ReadOnly = True
        Width = 80
      end
      item
        Color = clBtnFace
        FieldName = 'NSVZ'
        InRowLinePos = 6
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0.0'
        FieldName = 'SVZ'
        InRowLinePos = 6
        ReadOnly = True
        Width = 80
      end>
  end
  object gACP: TVAZideRu
    Left = 296
    Top = 312
    Width = 302
    Height = 150
    DataSource = dsACP
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    VertScrollBar.VisibleMode = sbNeverShowEh
    TabOrder = 2
    Columns = <
      item
        Color = clBtnFace
        FieldName = 'NBT'
        ReadOnly = True
        Width = 180
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'BT'
        ReadOnly = True
        Width = 120
      end
      item
        Color = clBtnFace
        FieldName = 'NBP'
        InRowLinePos = 1
        ReadOnly = True
        Width = 180
      end
      item
        DisplayFormat = '0.000'
        FieldName = 'BP'
        InRowLinePos = 1
        ReadOnly = True
        Width = 120
      end
      item
        Color = clBtnFace
        FieldName = 'NR_SH'
        InRowLinePos = 2
        ReadOnly = True
        Width = 180
      end
      item
        FieldName = 'R_SH'
        InRowLinePos = 2
        ReadOnly = True
        Width = 120
      end
      item
        Color = clBtnFace
        FieldName = 'NShimRR'
        InRowLinePos = 3
        ReadOnly = True
        Width = 180
      end
      item
        FieldName = 'ShimRRk'
        InRowLinePos = 3
        ReadOnly = True
        Width = 60
      end
      item
        FieldName = 'ShimRRp'
        InRowLinePos = 3
        ReadOnly = True
        Width = 60
      end
      item
        Color = clBtnFace
        FieldName = 'NShimIn'
        InRowLinePos = 4
        ReadOnly = True
        Width = 180
      end
      item
        FieldName = 'ShimInk'
        InRowLinePos = 4
        ReadOnly = True
        Width = 60
      end
      item
        FieldName = 'ShimInp'
        InRowLinePos = 4
        ReadOnly = True
        Width = 60
      end
      item
        Color = clBtnFace
        FieldName = 'NKorT'
        InRowLinePos = 5
        ReadOnly = True
        Width = 180
      end
      item
        Color = clBtnFace
        FieldName = 'NSS'
        InRowLinePos = 6
        ReadOnly = True
        Width = 180
      end
      item
        FieldName = 'SS'
        InRowLinePos = 6
        ReadOnly = True
        Width = 120
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'KorT'
        InRowLinePos = 5
        ReadOnly = True
        Width = 120
      end
      item
        Color = clBtnFace
        FieldName = 'NSCEE'
        InRowLinePos = 7
        ReadOnly = True
        Width = 180
      end
      item
        FieldName = 'SCEE'
        InRowLinePos = 7
        ReadOnly = True
        Width = 120
      end>
  end
  object gReg: TVAZideRu
    Left = 604
    Top = 316
    Width = 372
    Height = 114
    DataSource = dsReg
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    VertScrollBar.VisibleMode = sbNeverShowEh
    TabOrder = 2
    Columns = <
      item
        Color = clBtnFace
        FieldName = 'NZT'
        ReadOnly = True
        Width = 250
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'ZT'
        ReadOnly = True
        Width = 120
      end
      item
        Color = clBtnFace
        FieldName = 'NZTRT'
        InRowLinePos = 1
        ReadOnly = True
        Width = 250
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'ZTRT'
        InRowLinePos = 1
        ReadOnly = True
        Width = 120
      end
      item
        Color = clBtnFace
        FieldName = 'NIBRT'
        InRowLinePos = 2
        ReadOnly = True
        Width = 250
      end
      item
        DisplayFormat = '0'
        FieldName = 'IBRT'
        InRowLinePos = 2
        ReadOnly = True
        Width = 120
      end
      item
        Color = clBtnFace
        FieldName = 'NIRRT'
        InRowLinePos = 3
        ReadOnly = True
        Width = 250
      end
      item
        FieldName = 'IRRT1'
        InRowLinePos = 3
        ReadOnly = True
        Width = 60
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'IRRT'
        InRowLinePos = 3
        ReadOnly = True
        Width = 60
      end
      item
        Color = clBtnFace
        FieldName = 'NIN'
        InRowLinePos = 4
        ReadOnly = True
        Width = 250
      end
      item
        FieldName = 'IN1'
        InRowLinePos = 4
        ReadOnly = True
        Width = 60
      end
      item
        DisplayFormat = '0.00'
        FieldName = 'IN'
        InRowLinePos = 4
        ReadOnly = True
        Width = 60
      end
      item
        Color = clBtnFace
        FieldName = 'NIP'
        InRowLinePos = 5
        ReadOnly = True
        Width = 250
      end
      item
        FieldName = 'IP1'
        InRowLinePos = 5
        ReadOnly = True
        Width = 60
      end
      item
        DisplayFormat = '0.000'
        FieldName = 'IP'
        InRowLinePos = 5
        ReadOnly = True
        Width = 60
      end>
  end
  object dbErr: TVAZideRu
    Left = 8
    Top = 474
    Width = 700
    Height = 78
    DataSource = dsErr
    Enabled = False
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    VertScrollBar.VisibleMode = sbNeverShowEh
    TabOrder = 2
    Columns = <
      item
        Color = clBtnFace
        FieldName = 'N4'
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'ObrivN'
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N2'
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'ObrivV'
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N12'
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'Prr3'
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N5'
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'KontrP'
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N3'
        InRowLinePos = 1
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'Peregruzka'
        InRowLinePos = 1
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N9'
        InRowLinePos = 1
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'Prr'
        InRowLinePos = 1
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N13'
        InRowLinePos = 1
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'Prr4'
        InRowLinePos = 1
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N16'
        InRowLinePos = 1
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'ZSVZ'
        InRowLinePos = 1
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N6'
        InRowLinePos = 2
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'ObrivP'
        InRowLinePos = 2
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N10'
        InRowLinePos = 2
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'Prr1'
        InRowLinePos = 2
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N15'
        InRowLinePos = 2
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'DatT'
        InRowLinePos = 2
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N8'
        InRowLinePos = 2
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'BezopR'
        InRowLinePos = 2
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N17'
        InRowLinePos = 3
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'Peregrev'
        InRowLinePos = 3
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N11'
        InRowLinePos = 3
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'Prr2'
        InRowLinePos = 3
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N14'
        InRowLinePos = 3
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'KontrT'
        InRowLinePos = 3
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end
      item
        Color = clBtnFace
        FieldName = 'N1'
        InRowLinePos = 3
        ReadOnly = True
        Width = 150
      end
      item
        FieldName = 'KSTU'
        InRowLinePos = 3
        ReadOnly = True
        Font.Charset = RUSSIAN_CHARSET
        Font.Color = clRed
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Width = 24
      end>
  end
  object tMon: TMemTableEh
    object tMonF0: TStringField
      FieldName = 'Пределы'
      Size = 40
    end
    object tMonMainSec: TStringField
      FieldName = 'MainSec'
      Size = 40
    end
    object tMonMainSec1: TStringField
      FieldName = 'MainSec1'
      Size = 40
    end
    object tMonF3: TStringField
      FieldName = 'Измеряно'
      Size = 40
    end
    object tMonF4: TStringField
      FieldName = 'Задано'
      Size = 40
    end
    object tMonF5: TStringField
      FieldName = 'Стабилизация'
      Size = 40
    end
    object tMonF6: TStringField
      FieldName = 'Ток'
      Size = 40
    end
    object tMonF7: TStringField
      FieldName = 'Напряжение'
      Size = 40
    end
    object tMonF8: TStringField
      FieldName = 'Потенциал'
      Size = 40
    end
    object tMonPrR: TStringField
      FieldName = 'PrR'
      Size = 40
    end
    object tMonZgInvYes: TStringField
      FieldName = 'ZgInvYes'
      Size = 40
    end
    object tMonZgTmY: TStringField
      FieldName = 'ZgTmY'
      Size = 40
    end
    object tMonZgTmN: TStringField
      FieldName = 'ZgTmN'
      Size = 40
    end
    object tMonTmY: TIntegerField
      FieldName = 'TmY'
    end
    object tMonTmN: TIntegerField
      FieldName = 'TmN'
    end
    object tMonKfI: TFloatField
      FieldName = 'KfI'
    end
    object tMonKfU: TFloatField
      FieldName = 'KfU'
    end
    object tMonKfP: TFloatField
      FieldName = 'KfP'
    end
    object tMonmaxI: TFloatField
      FieldName = 'maxI'
    end
    object tMonZadI: TFloatField
      FieldName = 'ZadI'
    end
    object tMonZadU: TFloatField
      FieldName = 'ZadU'
    end
    object tMonZadP: TFloatField
      FieldName = 'ZadP'
    end
    object tMonZadIT: TFloatField
      FieldName = 'ZadIT'
    end
    object tMonZadUT: TFloatField
      FieldName = 'ZadUT'
    end
    object tMonZadPT: TFloatField
      FieldName = 'ZadPT'
    end
    object tMonIzmI: TFloatField
      FieldName = 'IzmI'
    end
    object tMonIzmU: TFloatField
      FieldName = 'IzmU'
    end
    object tMonIzmP: TFloatField
      FieldName = 'IzmP'
    end
    object tMonIzmIT: TFloatField
      FieldName = 'IzmIT'
    end
    object tMonIzmUT: TFloatField
      FieldName = 'IzmUT'
    end
    object tMonIzmPT: TFloatField
      FieldName = 'IzmPT'
    end
    object tMonMainI: TFloatField
      FieldName = 'MainI'
    end
    object tMonSecI: TFloatField
      FieldName = 'SecI'
    end
    object tMonMainIZad: TFloatField
      FieldName = 'MainIZad'
    end
    object tMonSecIZad: TFloatField
      FieldName = 'SecIZad'
    end
    object tMonStbI: TBooleanField
      FieldName = 'StbI'
    end
    object tMonStbU: TBooleanField
      FieldName = 'StbU'
    end
    object tMonStbP: TBooleanField
      FieldName = 'StbP'
    end
    object tMonStbPrR: TBooleanField
      FieldName = 'StbPrR'
    end
    object tMonInvY: TBooleanField
      FieldName = 'InvY'
    end
  end
  object mtDT: TMemTableEh
    object mtDTF0: TStringField
      FieldName = 'Диапазон'
      Size = 40
    end
    object mtDTF1: TStringField
      FieldName = 'Подключен'
      Size = 40
    end
    object mtDTF2: TStringField
      FieldName = 'Измерено'
      Size = 40
    end
    object mtDTF3: TStringField
      FieldName = 'Перегрев'
      Size = 40
    end
    object mtDTF4: TStringField
      FieldName = 'Инвертор'
      Size = 40
    end
    object mtDTF5: TStringField
      FieldName = 'КМ'
      Size = 40
    end
    object mtDTF6: TStringField
      FieldName = 'Выпрямитель'
      Size = 40
    end
    object mtDTF7: TStringField
      FieldName = 'Датчик3'
      Size = 40
    end
    object mtDTF8: TStringField
      FieldName = 'Датчик4'
      Size = 40
    end
    object mtDTNEnb: TStringField
      FieldName = 'NEnb'
      Size = 40
    end
    object mtDTIzmD: TFloatField
      FieldName = 'IzmD'
    end
    object mtDTIzmD1: TFloatField
      FieldName = 'IzmD1'
    end
    object mtDTIzmD2: TFloatField
      FieldName = 'IzmD2'
    end
    object mtDTIzmD3: TFloatField
      FieldName = 'IzmD3'
    end
    object mtDTIzmD4: TFloatField
      FieldName = 'IzmD4'
    end
    object mtDTenbD: TBooleanField
      FieldName = 'enbD'
    end
    object mtDTenbD1: TBooleanField
      FieldName = 'enbD1'
    end
    object mtDTenbD2: TBooleanField
      FieldName = 'enbD2'
    end
    object mtDTenbD3: TBooleanField
      FieldName = 'enbD3'
    end
    object mtDTenbD4: TBooleanField
      FieldName = 'enbD4'
    end
    object mtDTerrD: TStringField
      FieldName = 'errD'
      Size = 10
    end
    object mtDTerrD1: TStringField
      FieldName = 'errD1'
      Size = 10
    end
    object mtDTerrD2: TStringField
      FieldName = 'errD2'
      Size = 10
    end
    object mtDTerrD3: TStringField
      FieldName = 'errD3'
      Size = 10
    end
    object mtDTerrD4: TStringField
      FieldName = 'errD4'
      Size = 10
    end
    object mtDTminD: TFloatField
      FieldName = 'minD'
    end
    object mtDTminD1: TFloatField
      FieldName = 'minD1'
    end
    object mtDTminD2: TFloatField
      FieldName = 'minD2'
    end
    object mtDTminD3: TFloatField
      FieldName = 'minD3'
    end
    object mtDTminD4: TFloatField
      FieldName = 'minD4'
    end
    object mtDTmaxD: TFloatField
      FieldName = 'maxD'
    end
    object mtDTmaxD1: TFloatField
      FieldName = 'maxD1'
    end
    object mtDTmaxD2: TFloatField
      FieldName = 'maxD2'
    end
    object mtDTmaxD3: TFloatField
      FieldName = 'maxD3'
    end
    object mtDTmaxD4: TFloatField
      FieldName = 'maxD4'
    end
    object mtDTEnb: TBooleanField
      FieldName = 'Enb'
    end
    object mtDTEnb1: TBooleanField
      FieldName = 'Enb1'
    end
    object mtDTEnb2: TBooleanField
      FieldName = 'Enb2'
    end
    object mtDTEnb3: TBooleanField
      FieldName = 'Enb3'
    end
    object mtDTEnb4: TBooleanField
      FieldName = 'Enb4'
    end
  end
  object mtErr: TMemTableEh
    object mtErrN1: TStringField
      FieldName = 'N1'
      Size = 40
    end
    object mtErrN2: TStringField
      FieldName = 'N2'
      Size = 40
    end
    object mtErrN3: TStringField
      FieldName = 'N3'
      Size = 40
    end
    object mtErrN4: TStringField
      FieldName = 'N4'
      Size = 40
    end
    object mtErrN5: TStringField
      FieldName = 'N5'
      Size = 40
    end
    object mtErrN6: TStringField
      FieldName = 'N6'
      Size = 40
    end
    object mtErrN7: TStringField
      FieldName = 'N7'
      Size = 40
    end
    object mtErrN8: TStringField
      FieldName = 'N8'
      Size = 40
    end
    object mtErrN9: TStringField
      FieldName = 'N9'
      Size = 40
    end
    object mtErrN10: TStringField
      FieldName = 'N10'
      Size = 40
    end
    object mtErrN11: TStringField
      FieldName = 'N11'
      Size = 40
    end
    object mtErrN12: TStringField
      FieldName = 'N12'
      Size = 40
    end
    object mtErrN13: TStringField
      FieldName = 'N13'
      Size = 40
    end
    object mtErrN14: TStringField
      FieldName = 'N14'
      Size = 40
    end
    object mtErrN15: TStringField
      FieldName = 'N15'
      Size = 40
    end
    object mtErrN16: TStringField
      FieldName = 'N16'
      Size = 40
    end
    object mtErrN17: TStringField
      FieldName = 'N17'
      Size = 40
    end
    object mtErrPrr: TStringField
      FieldName = 'Prr'
      Size = 5
    end
    object mtErrPrr1: TStringField
      FieldName = 'Prr1'
      Size = 5
    end
    object mtErrPrr2: TStringField
      FieldName = 'Prr2'
      Size = 5
    end
    object mtErrPrr3: TStringField
      FieldName = 'Prr3'
      Size = 5
    end
    object mtErrPrr4: TStringField
      FieldName = 'Prr4'
      Size = 5
    end
    object mtErrDatT: TStringField
      FieldName = 'DatT'
      Size = 5
    end
    object mtErrKontrP: TStringField
      FieldName = 'KontrP'
      Size = 5
    end
    object mtErrObrivN: TStringField
      FieldName = 'ObrivN'
      Size = 5
    end
    object mtErrObrivP: TStringField
      FieldName = 'ObrivP'
      Size = 5
    end
    object mtErrZSVZ: TStringField
      FieldName = 'ZSVZ'
      Size = 5
    end
    object mtErrKontrT: TStringField
      FieldName = 'KontrT'
      Size = 5
    end
    object mtErrObrivV: TStringField
      FieldName = 'ObrivV'
      Size = 5
    end
    object mtErrKSTU: TStringField
      FieldName = 'KSTU'
      Size = 5
    end
    object mtErrBezopR: TStringField
      FieldName = 'BezopR'
      Size = 5
    end
    object mtErrPeregrev: TStringField
      FieldName = 'Peregrev'
      Size = 10
    end
    object mtErrPeregruzka: TStringField
      FieldName = 'Peregruzka'
      Size = 10
    end
  end
  object tDop: TMemTableEh
    object tDopF0: TStringField
      FieldName = 'Выходная мощность, Вт'
      Size = 40
    end
    object tDopF1: TStringField
      FieldName = 'Потребляемая мощность, Вт'
      Size = 40
    end
    object tDopF2: TStringField
      FieldName = 'Сопротивление нагрузки, Ом'
      Size = 40
    end
    object tDopF3: TStringField
      FieldName = 'КПД, %'
      Size = 40
    end
    object tDopF4: TStringField
      FieldName = 'Счетчик электроэнергии, кВт*ч'
      Size = 40
    end
    object tDopNSVR: TStringField
      FieldName = 'NSVR'
      Size = 40
    end
    object tDopNSVZ: TStringField
      FieldName = 'NSVZ'
      Size = 40
    end
    object tDopMV: TFloatField
      FieldName = 'MV'
    end
    object tDopMP: TFloatField
      FieldName = 'MP'
    end
    object tDopR: TFloatField
      FieldName = 'R'
    end
    object tDopKPD: TFloatField
      FieldName = 'KPD'
    end
    object tDopSVR: TFloatField
      FieldName = 'SVR'
    end
    object tDopSVZ: TFloatField
      FieldName = 'SVZ'
    end
    object tDopCEE: TLargeintField
      FieldName = 'CEE'
    end
  end
  object tACP: TMemTableEh
    object tACPNBT: TStringField
      FieldName = 'NBT'
      Size = 40
    end
    object tACPNBP: TStringField
      FieldName = 'NBP'
      Size = 40
    end
    object tACPNR_SH: TStringField
      FieldName = 'NR_SH'
      Size = 40
    end
    object tACPNShimRR: TStringField
      FieldName = 'NShimRR'
      Size = 40
    end
    object tACPNShimIn: TStringField
      FieldName = 'NShimIn'
      Size = 40
    end
    object tACPNKorT: TStringField
      FieldName = 'NKorT'
      Size = 40
    end
    object tACPNSS: TStringField
      FieldName = 'NSS'
      Size = 40
    end
    object tACPNSCEE: TStringField
      FieldName = 'NSCEE'
      Size = 40
    end
    object tACPBT: TFloatField
      FieldName = 'BT'
    end
    object tACPBP: TFloatField
      FieldName = 'BP'
    end
    object tACPKorT: TFloatField
      FieldName = 'KorT'
    end
    object tACPR_SH: TBooleanField
      FieldName = 'R_SH'
    end
    object tACPSCEE: TBooleanField
      FieldName = 'SCEE'
    end
    object tACPSS: TIntegerField
      FieldName = 'SS'
    end
    object tACPShimRRk: TIntegerField
      FieldName = 'ShimRRk'
    end
    object tACPShimRRp: TIntegerField
      FieldName = 'ShimRRp'
    end
    object tACPShimInk: TIntegerField
      FieldName = 'ShimInk'
    end
    object tACPShimInp: TIntegerField
      FieldName = 'ShimInp'
    end
  end
  object tReg: TMemTableEh
    object tRegNZT: TStringField
      FieldName = 'NZT'
      Size = 50
    end
    object tRegNZTRT: TStringField
      FieldName = 'NZTRT'
      Size = 50
    end
    object tRegNIBRT: TStringField
      FieldName = 'NIBRT'
      Size = 50
    end
    object tRegNIRRT: TStringField
      FieldName = 'NIRRT'
      Size = 50
    end
    object tRegNIN: TStringField
      FieldName = 'NIN'
      Size = 50
    end
    object tRegNIP: TStringField
      FieldName = 'NIP'
      Size = 50
    end
    object tRegZT: TFloatField
      FieldName = 'ZT'
    end
    object tRegIBRT: TFloatField
      FieldName = 'IBRT'
    end
    object tRegIRRT: TFloatField
      FieldName = 'IRRT'
    end
    object tRegZTRT: TFloatField
      FieldName = 'ZTRT'
    end
    object tRegIN: TFloatField
      FieldName = 'IN'
    end
    object tRegIP: TFloatField
      FieldName = 'IP'
    end
    object tRegIRRT1: TIntegerField
      FieldName = 'IRRT1'
    end
    object tRegIN1: TIntegerField
      FieldName = 'IN1'
    end
    object tRegIP1: TIntegerField
      FieldName = 'IP1'
    end
  end
  object dMon: TDataSource
    DataSet = tMon
  end
  object dsDT: TDataSource
    DataSet = mtDT
  end
  object dsDop: TDataSource
    DataSet = tDop
  end
  object dsACP: TDataSource
    DataSet = tACP
  end
  object dsReg: TDataSource
    DataSet = tReg
  end
  object dsErr: TDataSource
    DataSet = mtErr
  end
  object BitBtn1: TBitBtn
    Left = 8
    Top = 638
    Width = 120
    Height = 32
    Caption = 'Изменить режим'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    TabOrder = 3
    OnClick = bEditClick
  end
  object BitBtn2: TBitBtn
    Left = 138
    Top = 638
    Width = 120
    Height = 32
    Caption = 'Записать режим'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    TabOrder = 4
    OnClick = bWriteClick
  end
  object BitBtn3: TBitBtn
    Left = 268
    Top = 638
    Width = 215
    Height = 32
    Caption = 'Конфигурация ТУ во FLASH памяти'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    TabOrder = 5
    OnClick = BitBtn3Click
  end
  object BitBtn4: TBitBtn
    Left = 493
    Top = 638
    Width = 200
    Height = 32
    Caption = 'Параметры датчиков температур'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    TabOrder = 6
    OnClick = BitBtn4Click
  end
  object BitBtn5: TBitBtn
    Left = 703
    Top = 638
    Width = 150
    Height = 32
    Caption = 'АВАРИЙНЫЙ СТОП'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 7
    OnClick = BitBtn5Click
  end
  object BitBtn6: TBitBtn
    Left = 863
    Top = 638
    Width = 150
    Height = 32
    Caption = 'Запись прототипов ТУ'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    TabOrder = 8
    OnClick = BitBtn6Click
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 682
    Width = 1016
    Height = 19
    Panels = <
      item
        Width = 150
      end
      item
        Width = 150
      end
      item
        Width = 200
      end
      item
        Width = 400
      end
      item
        Width = 50
      end>
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 200
    OnTimer = Timer1Timer
    Left = 960
    Top = 600
  end
end
