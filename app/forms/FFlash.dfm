object FFlash: TFFlash
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Конфигурация технологическиx установок во FLASH памяти'
  ClientHeight = 733
  ClientWidth = 1015
  Color = clCream
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  Visible = True
  OnHide = FormHide
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 4
    Top = 4
    Caption = 'Коррекция измерителей'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn1: TBitBtn
    Left = 204
    Top = 2
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 0
    OnClick = BitBtn1Click
  end
  object BitBtn10: TBitBtn
    Left = 290
    Top = 2
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 1
    OnClick = BitBtn10Click
  end
  object gKorIzm: TVAZideRu
    Left = 4
    Top = 22
    Width = 368
    Height = 130
    DataSource = dsKorIzm
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = True
    TabOrder = 2
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N4'
        InRowLinePos = 3
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N5'
        InRowLinePos = 4
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N6'
        InRowLinePos = 5
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N7'
        InRowLinePos = 6
        ReadOnly = True
        Width = 290
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z1'
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z2'
        InRowLinePos = 1
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z3'
        InRowLinePos = 2
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z4'
        InRowLinePos = 3
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z5'
        InRowLinePos = 4
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z6'
        InRowLinePos = 5
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z7'
        InRowLinePos = 6
        Width = 70
      end>
  end
  object Label2: TLabel
    Left = 4
    Top = 158
    Caption = 'Параметры регуляторов'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn2: TBitBtn
    Left = 204
    Top = 156
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 3
    OnClick = BitBtn2Click
  end
  object BitBtn15: TBitBtn
    Left = 290
    Top = 156
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 4
    OnClick = BitBtn15Click
  end
  object gParReg: TVAZideRu
    Left = 4
    Top = 176
    Width = 368
    Height = 202
    DataSource = dsParReg
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = True
    TabOrder = 5
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N4'
        InRowLinePos = 3
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N5'
        InRowLinePos = 4
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N6'
        InRowLinePos = 5
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N7'
        InRowLinePos = 6
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N8'
        InRowLinePos = 7
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N9'
        InRowLinePos = 8
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N10'
        InRowLinePos = 9
        ReadOnly = True
        Width = 290
      end
      item
        Color = cl3DLight
        FieldName = 'N11'
        InRowLinePos = 10
        ReadOnly = True
        Width = 290
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z1'
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z2'
        InRowLinePos = 1
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z3'
        InRowLinePos = 2
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z4'
        InRowLinePos = 3
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z5'
        InRowLinePos = 4
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z6'
        InRowLinePos = 5
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z7'
        InRowLinePos = 6
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z8'
        InRowLinePos = 7
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z9'
        InRowLinePos = 8
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z10'
        InRowLinePos = 9
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z11'
        InRowLinePos = 10
        Width = 70
      end>
  end
  object Label6: TLabel
    Left = 4
    Top = 384
    Caption = 'Параметры счетчика эл. энергии'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn7: TBitBtn
    Left = 204
    Top = 382
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 6
    OnClick = BitBtn7Click
  end
  object BitBtn16: TBitBtn
    Left = 290
    Top = 382
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 7
    OnClick = BitBtn16Click
  end
  object gCEE: TVAZideRu
    Left = 4
    Top = 402
    Width = 368
    Height = 22
    DataSource = dsCEE
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = True
    TabOrder = 8
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 290
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z1'
        Width = 70
      end>
  end
  object Label9: TLabel
    Left = 4
    Top = 430
    Caption = 'Информация пользователя:'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn32: TBitBtn
    Left = 164
    Top = 428
    Width = 64
    Height = 18
    Caption = 'Создать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clPurple
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 9
    OnClick = BitBtn32Click
  end
  object BitBtn28: TBitBtn
    Left = 232
    Top = 428
    Width = 68
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 10
    OnClick = BitBtn28Click
  end
  object BitBtn27: TBitBtn
    Left = 304
    Top = 428
    Width = 66
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 11
    OnClick = BitBtn27Click
  end
  object mInfP: TMemo
    Left = 4
    Top = 448
    Width = 368
    Height = 150
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    ScrollBars = ssVertical
    TabOrder = 12
  end
  object Label3: TLabel
    Left = 378
    Top = 4
    Caption = 'Параметры датчиков температур'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn3: TBitBtn
    Left = 578
    Top = 2
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 13
    OnClick = BitBtn3Click
  end
  object BitBtn13: TBitBtn
    Left = 664
    Top = 2
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 14
    OnClick = BitBtn13Click
  end
  object gParT: TVAZideRu
    Left = 378
    Top = 22
    Width = 366
    Height = 112
    DataSource = dsParT
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = True
    TabOrder = 15
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 150
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 150
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 150
      end
      item
        Color = cl3DLight
        FieldName = 'N4'
        InRowLinePos = 3
        ReadOnly = True
        Width = 150
      end
      item
        Color = cl3DLight
        FieldName = 'N5'
        InRowLinePos = 4
        ReadOnly = True
        Width = 150
      end
      item
        Color = cl3DLight
        FieldName = 'N6'
        InRowLinePos = 5
        ReadOnly = True
        Width = 150
      end
      item
        Color = cl3DLight
        FieldName = 'NOn'
        ReadOnly = True
        Width = 50
      end
      item
        Color = cl3DLight
        FieldName = 'NOff'
        ReadOnly = True
        Width = 50
      end
      item
        Color = cl3DLight
        FieldName = 'NEnb'
        ReadOnly = True
        Width = 52
      end
      item
        Color = cl3DLight
        FieldName = 'NEnbZ'
        ReadOnly = True
        Width = 52
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'On'
        InRowLinePos = 1
        Width = 50
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Off'
        InRowLinePos = 1
        Width = 50
      end
      item
        FieldName = 'EnbD'
        InRowLinePos = 1
        Width = 52
      end
      item
        FieldName = 'EnbZ'
        InRowLinePos = 1
        Width = 52
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'On1'
        InRowLinePos = 2
        Width = 50
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Off1'
        InRowLinePos = 2
        Width = 50
      end
      item
        FieldName = 'EnbD1'
        InRowLinePos = 2
        Width = 52
      end
      item
        FieldName = 'EnbZ1'
        InRowLinePos = 2
        Width = 52
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'On2'
        InRowLinePos = 3
        Width = 50
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Off2'
        InRowLinePos = 3
        Width = 50
      end
      item
        FieldName = 'EnbD2'
        InRowLinePos = 3
        Width = 52
      end
      item
        FieldName = 'EnbZ2'
        InRowLinePos = 3
        Width = 52
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'On3'
        InRowLinePos = 4
        Width = 50
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Off3'
        InRowLinePos = 4
        Width = 50
      end
      item
        FieldName = 'EnbD3'
        InRowLinePos = 4
        Width = 52
      end
      item
        FieldName = 'EnbZ3'
        InRowLinePos = 4
        Width = 52
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'On4'
        InRowLinePos = 5
        Width = 50
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Off4'
        InRowLinePos = 5
        Width = 50
      end
      item
        FieldName = 'EnbD4'
        InRowLinePos = 5
        Width = 52
      end
      item
        FieldName = 'EnbZ4'
        InRowLinePos = 5
        Width = 52
      end>
  end
  object Label4: TLabel
    Left = 378
    Top = 140
    Caption = 'Параметры защит'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn4: TBitBtn
    Left = 578
    Top = 138
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 16
    OnClick = BitBtn4Click
  end
  object BitBtn14: TBitBtn
    Left = 664
    Top = 138
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 17
    OnClick = BitBtn13Click
  end
  object gParZ: TVAZideRu
    Left = 378
    Top = 158
    Width = 366
    Height = 166
    DataSource = dsParZ
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = True
    TabOrder = 18
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N4'
        InRowLinePos = 3
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N5'
        InRowLinePos = 4
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N6'
        InRowLinePos = 5
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N7'
        InRowLinePos = 6
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N8'
        InRowLinePos = 7
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N9'
        InRowLinePos = 8
        ReadOnly = True
        Width = 288
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z1'
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z2'
        InRowLinePos = 1
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z3'
        InRowLinePos = 2
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z4'
        InRowLinePos = 3
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z5'
        InRowLinePos = 4
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z6'
        InRowLinePos = 5
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z7'
        InRowLinePos = 6
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z8'
        InRowLinePos = 7
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z9'
        InRowLinePos = 8
        Width = 70
      end>
  end
  object Label5: TLabel
    Left = 378
    Top = 330
    Caption = 'Параметры прерывестого режима и др.'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn5: TBitBtn
    Left = 604
    Top = 328
    Width = 68
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 19
    OnClick = BitBtn5Click
  end
  object BitBtn17: TBitBtn
    Left = 676
    Top = 328
    Width = 68
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 20
    OnClick = BitBtn17Click
  end
  object gPrr: TVAZideRu
    Left = 378
    Top = 348
    Width = 366
    Height = 58
    DataSource = dsPrr
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = True
    TabOrder = 21
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 288
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 288
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z1'
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z2'
        InRowLinePos = 1
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z3'
        InRowLinePos = 2
        Width = 70
      end>
  end
  object BitBtn6: TBitBtn
    Left = 578
    Top = 410
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 22
    OnClick = BitBtn6Click
  end
  object BitBtn18: TBitBtn
    Left = 664
    Top = 410
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 23
    OnClick = BitBtn18Click
  end
  object gRegS: TRadioGroup
    Left = 378
    Top = 430
    Width = 366
    Height = 40
    Caption = 'Режим синхронизации'
    Columns = 3
    ItemIndex = 1
    Items.Strings = (
      'Один'
      'Ведущий'
      'Ведомый')
    TabOrder = 24
  end
  object BitBtn11: TBitBtn
    Left = 378
    Top = 640
    Width = 176
    Height = 25
    Caption = 'Считать прототип из БД'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 25
    OnClick = BitBtn11Click
  end
  object BitBtn9: TBitBtn
    Left = 562
    Top = 640
    Width = 180
    Height = 25
    Caption = 'Считать FLASH'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 26
    OnClick = BitBtn9Click
  end
  object BitBtn8: TBitBtn
    Left = 378
    Top = 672
    Width = 176
    Height = 25
    Caption = 'Записать  FLASH'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 27
    OnClick = BitBtn8Click
  end
  object BitBtn23: TBitBtn
    Left = 562
    Top = 672
    Width = 180
    Height = 25
    Caption = 'Выход'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 28
    OnClick = BitBtn23Click
  end
  object Bevel1: TBevel
    Left = 749
    Top = 0
    Width = 2
    Height = 714
    Shape = bsLeftLine
  end
  object Label7: TLabel
    Left = 757
    Top = 4
    Caption = 'Заводские установки'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clMaroon
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label8: TLabel
    Left = 757
    Top = 20
    Caption = 'Коррекция измерителей'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn19: TBitBtn
    Left = 893
    Top = 18
    Width = 56
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 29
    OnClick = BitBtn19Click
  end
  object BitBtn22: TBitBtn
    Left = 953
    Top = 18
    Width = 56
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 30
    OnClick = BitBtn22Click
  end
  object gKorIzm2: TVAZideRu
    Left = 757
    Top = 38
    Width = 252
    Height = 130
    DataSource = dsKorIzm2
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = False
    TabOrder = 31
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 174
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 174
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 174
      end
      item
        Color = cl3DLight
        FieldName = 'N4'
        InRowLinePos = 3
        ReadOnly = True
        Width = 174
      end
      item
        Color = cl3DLight
        FieldName = 'N5'
        InRowLinePos = 4
        ReadOnly = True
        Width = 174
      end
      item
        Color = cl3DLight
        FieldName = 'N6'
        InRowLinePos = 5
        ReadOnly = True
        Width = 174
      end
      item
        Color = cl3DLight
        FieldName = 'N7'
        InRowLinePos = 6
        ReadOnly = True
        Width = 174
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z1'
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z2'
        InRowLinePos = 1
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z3'
        InRowLinePos = 2
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z4'
        InRowLinePos = 3
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z5'
        InRowLinePos = 4
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z6'
        InRowLinePos = 5
        Width = 70
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z7'
        InRowLinePos = 6
        Width = 70
      end>
  end
  object Label10: TLabel
    Left = 757
    Top = 174
    Caption = 'Информация о станции и модул.'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn25: TBitBtn
    Left = 893
    Top = 186
    Width = 56
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 32
    OnClick = BitBtn25Click
  end
  object BitBtn26: TBitBtn
    Left = 953
    Top = 186
    Width = 56
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 33
    OnClick = BitBtn26Click
  end
  object VAZideRu3: TVAZideRu
    Left = 757
    Top = 206
    Width = 252
    Height = 93
    DataSource = DataSource1
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    ShowHint = False
    TabOrder = 34
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'Typ'
        ReadOnly = True
        Width = 112
      end
      item
        Color = cl3DLight
        FieldName = 'Num'
        ReadOnly = True
        Width = 50
      end
      item
        Color = cl3DLight
        FieldName = 'DT'
        ReadOnly = True
        Width = 72
      end
      item
        Color = cl3DLight
        FieldName = 'IP'
        ReadOnly = True
        Width = 36
      end
      item
        Color = cl3DLight
        FieldName = 'NumM'
        ReadOnly = True
        Width = 42
      end
      item
        Color = cl3DLight
        FieldName = 'Kod'
        ReadOnly = True
        Width = 30
      end
      item
        Color = cl3DLight
        FieldName = 'KodK'
        ReadOnly = True
        Width = 36
      end
      item
        Color = cl3DLight
        FieldName = 'N1'
        InRowLinePos = 1
        ReadOnly = True
        Width = 62
      end
      item
        FieldName = 'F1'
        InRowLinePos = 1
        PickList.Strings = (
          'ВРНК-0,6-48-У1'
          'ВРНК-1,2-48-У1'
          'ВРНК-3,0-96-У1'
          'ВРНД-1,2-48-У1'
          'ВРНД-3,0-48-У1')
        Width = 50
      end
      item
        DisplayFormat = '#'
        FieldName = 'Z1'
        InRowLinePos = 1
        Width = 50
      end
      item
        FieldName = 'S1'
        InRowLinePos = 1
        Width = 72
      end
      item
        FieldName = 'IP1'
        InRowLinePos = 1
        PickList.Strings = (
          'IP00'
          'IP20'
          'IP34'
          'IP54')
        Width = 36
      end
      item
        DisplayFormat = '#'
        FieldName = 'numM1'
        InRowLinePos = 1
        PickList.Strings = (
          '1'
          '2')
        Width = 42
      end
      item
        DisplayFormat = '#'
        FieldName = 'Kod1'
        InRowLinePos = 1
        PickList.Strings = (
          '1'
          '2'
          '3'
          '4'
          '5'
          '6'
          '7'
          '8'
          '9'
          '10'
          '11'
          '12'
          '13'
          '14'
          '15'
          '16'
          '17'
          '18'
          '19'
          '20'
          '21'
          '22'
          '23'
          '24'
          '25'
          '26'
          '27')
        Width = 30
      end
      item
        DisplayFormat = '0.#'
        FieldName = 'kodK1'
        InRowLinePos = 1
        Width = 36
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 2
        ReadOnly = True
        Width = 62
      end
      item
        FieldName = 'F2'
        InRowLinePos = 2
        PickList.Strings = (
          'ВРНК-0,6-48-У1'
          'ВРНК-1,2-48-У1'
          'ВРНК-3,0-96-У1'
          'ВРНД-1,2-48-У1'
          'ВРНД-3,0-48-У1')
        Width = 50
      end
      item
        DisplayFormat = '#'
        FieldName = 'Z2'
        InRowLinePos = 2
        Width = 50
      end
      item
        FieldName = 'S2'
        InRowLinePos = 2
        Width = 72
      end
      item
        FieldName = 'IP2'
        InRowLinePos = 2
        PickList.Strings = (
          'IP00'
          'IP20'
          'IP34'
          'IP54')
        Width = 36
      end
      item
        DisplayFormat = '#'
        FieldName = 'numM2'
        InRowLinePos = 2
        PickList.Strings = (
          '1'
          '2')
        Width = 42
      end
      item
        DisplayFormat = '#'
        FieldName = 'Kod2'
        InRowLinePos = 2
        PickList.Strings = (
          '1'
          '2'
          '3'
          '4'
          '5'
          '6'
          '7'
          '8'
          '9'
          '10'
          '11'
          '12'
          '13'
          '14'
          '15'
          '16'
          '17'
          '18'
          '19'
          '20'
          '21'
          '22'
          '23'
          '24'
          '25'
          '26'
          '27')
        Width = 30
      end
      item
        DisplayFormat = '0.#'
        FieldName = 'kodK2'
        InRowLinePos = 2
        Width = 36
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 3
        ReadOnly = True
        Width = 62
      end
      item
        FieldName = 'F3'
        InRowLinePos = 3
        PickList.Strings = (
          'ВРНК-0,6-48-У1'
          'ВРНК-1,2-48-У1'
          'ВРНК-3,0-96-У1'
          'ВРНД-1,2-48-У1'
          'ВРНД-3,0-48-У1')
        Width = 50
      end
      item
        DisplayFormat = '#'
        FieldName = 'Z3'
        InRowLinePos = 3
        Width = 50
      end
      item
        FieldName = 'S3'
        InRowLinePos = 3
        Width = 72
      end
      item
        FieldName = 'IP3'
        InRowLinePos = 3
        PickList.Strings = (
          'IP00'
          'IP20'
          'IP34'
          'IP54')
        Width = 36
      end
      item
        DisplayFormat = '#'
        FieldName = 'numM3'
        InRowLinePos = 3
        PickList.Strings = (
          '1'
          '2')
        Width = 42
      end
      item
        DisplayFormat = '#'
        FieldName = 'Kod3'
        InRowLinePos = 3
        PickList.Strings = (
          '1'
          '2'
          '3'
          '4'
          '5'
          '6'
          '7'
          '8'
          '9'
          '10'
          '11'
          '12'
          '13'
          '14'
          '15'
          '16'
          '17'
          '18'
          '19'
          '20'
          '21'
          '22'
          '23'
          '24'
          '25'
          '26'
          '27')
        Width = 30
      end
      item
        DisplayFormat = '0.#'
        FieldName = 'kodK3'
        InRowLinePos = 3
        Width = 36
      end>
  end
  object Label11: TLabel
    Left = 757
    Top = 305
    Caption = 'Информация для терминала:'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn31: TBitBtn
    Left = 757
    Top = 321
    Width = 80
    Height = 18
    Caption = 'Создать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clPurple
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 35
    OnClick = BitBtn31Click
  end
  object BitBtn30: TBitBtn
    Left = 843
    Top = 321
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 36
    OnClick = BitBtn30Click
  end
  object BitBtn29: TBitBtn
    Left = 929
    Top = 321
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 37
    OnClick = BitBtn29Click
  end
  object mInfT: TMemo
    Left = 757
    Top = 343
    Width = 252
    Height = 138
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    ScrollBars = ssVertical
    TabOrder = 38
  end
  object Label12: TLabel
    Left = 757
    Top = 487
    Caption = 'Коэффициенты верхнего уровня'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object BitBtn20: TBitBtn
    Left = 843
    Top = 503
    Width = 80
    Height = 18
    Caption = 'Записать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 39
    OnClick = BitBtn20Click
  end
  object BitBtn21: TBitBtn
    Left = 929
    Top = 503
    Width = 80
    Height = 18
    Caption = 'Считать'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 40
    OnClick = BitBtn21Click
  end
  object VAZideRu1: TVAZideRu
    Left = 757
    Top = 525
    Width = 252
    Height = 76
    DataSource = dsKfVU
    Flat = True
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowPanel.Active = True
    HorzScrollBar.Visible = False
    ShowHint = False
    TabOrder = 41
    VertScrollBar.VisibleMode = sbNeverShowEh
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 164
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 164
      end
      item
        Color = cl3DLight
        FieldName = 'N3'
        InRowLinePos = 2
        ReadOnly = True
        Width = 164
      end
      item
        Color = cl3DLight
        FieldName = 'N4'
        InRowLinePos = 3
        ReadOnly = True
        Width = 164
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'Z1'
        Width = 80
      end
      item
        DisplayFormat = '0.#######'
        FieldName = 'Z2'
        InRowLinePos = 1
        Width = 80
      end
      item
        DisplayFormat = '0.##########'
        FieldName = 'Z3'
        InRowLinePos = 2
        Width = 80
      end
      item
        DisplayFormat = '0.##'
        FieldName = 'Z4'
        InRowLinePos = 3
        Width = 80
      end>
  end
  object BitBtn12: TBitBtn
    Left = 757
    Top = 640
    Width = 252
    Height = 25
    Caption = 'Записать в БД'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 42
    OnClick = BitBtn12Click
  end
  object BitBtn24: TBitBtn
    Left = 757
    Top = 672
    Width = 252
    Height = 25
    Caption = 'Записать зав. уст.'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 43
    OnClick = BitBtn24Click
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 714
    Width = 1015
    Height = 19
    Panels = <
      item
        Width = 200
      end
      item
        Width = 200
      end
      item
        Width = 200
      end
      item
        Width = 200
      end
      item
        Width = 200
      end>
  end
  object mtKorIzm: TMemTableEh
    Active = True
    object mtKorIzmN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtKorIzmZ1: TFloatField
      FieldName = 'Z1'
    end
    object mtKorIzmH1: TStringField
      FieldName = 'H1'
      Size = 100
    end
    object mtKorIzmN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtKorIzmZ2: TFloatField
      FieldName = 'Z2'
    end
    object mtKorIzmH2: TStringField
      FieldName = 'H2'
      Size = 100
    end
    object mtKorIzmN3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtKorIzmZ3: TFloatField
      FieldName = 'Z3'
    end
    object mtKorIzmH3: TStringField
      FieldName = 'H3'
      Size = 100
    end
    object mtKorIzmN4: TStringField
      FieldName = 'N4'
      Size = 200
    end
    object mtKorIzmZ4: TFloatField
      FieldName = 'Z4'
    end
    object mtKorIzmH4: TStringField
      FieldName = 'H4'
      Size = 100
    end
    object mtKorIzmN5: TStringField
      FieldName = 'N5'
      Size = 200
    end
    object mtKorIzmZ5: TFloatField
      FieldName = 'Z5'
    end
    object mtKorIzmH5: TStringField
      FieldName = 'H5'
      Size = 100
    end
    object mtKorIzmN6: TStringField
      FieldName = 'N6'
      Size = 200
    end
    object mtKorIzmZ6: TFloatField
      FieldName = 'Z6'
    end
    object mtKorIzmH6: TStringField
      FieldName = 'H6'
      Size = 100
    end
    object mtKorIzmN7: TStringField
      FieldName = 'N7'
      Size = 200
    end
    object mtKorIzmZ7: TFloatField
      FieldName = 'Z7'
    end
    object mtKorIzmH7: TStringField
      FieldName = 'H7'
      Size = 100
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z3: TMTNumericDataFieldEh
          FieldName = 'Z3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N4: TMTStringDataFieldEh
          FieldName = 'N4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z4: TMTNumericDataFieldEh
          FieldName = 'Z4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H4: TMTStringDataFieldEh
          FieldName = 'H4'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N5: TMTStringDataFieldEh
          FieldName = 'N5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z5: TMTNumericDataFieldEh
          FieldName = 'Z5'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H5: TMTStringDataFieldEh
          FieldName = 'H5'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N6: TMTStringDataFieldEh
          FieldName = 'N6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z6: TMTNumericDataFieldEh
          FieldName = 'Z6'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H6: TMTStringDataFieldEh
          FieldName = 'H6'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N7: TMTStringDataFieldEh
          FieldName = 'N7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z7: TMTNumericDataFieldEh
          FieldName = 'Z7'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H7: TMTStringDataFieldEh
          FieldName = 'H7'
          StringDataType = fdtStringEh
          Size = 100
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtKorIzm2: TMemTableEh
    Active = True
    object mtKorIzm2N1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtKorIzm2Z1: TFloatField
      FieldName = 'Z1'
    end
    object mtKorIzm2H1: TStringField
      FieldName = 'H1'
      Size = 100
    end
    object mtKorIzm2N2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtKorIzm2Z2: TFloatField
      FieldName = 'Z2'
    end
    object mtKorIzm2H2: TStringField
      FieldName = 'H2'
      Size = 100
    end
    object mtKorIzm2N3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtKorIzm2Z3: TFloatField
      FieldName = 'Z3'
    end
    object mtKorIzm2H3: TStringField
      FieldName = 'H3'
      Size = 100
    end
    object mtKorIzm2N4: TStringField
      FieldName = 'N4'
      Size = 200
    end
    object mtKorIzm2Z4: TFloatField
      FieldName = 'Z4'
    end
    object mtKorIzm2H4: TStringField
      FieldName = 'H4'
      Size = 100
    end
    object mtKorIzm2N5: TStringField
      FieldName = 'N5'
      Size = 200
    end
    object mtKorIzm2Z5: TFloatField
      FieldName = 'Z5'
    end
    object mtKorIzm2H5: TStringField
      FieldName = 'H5'
      Size = 100
    end
    object mtKorIzm2N6: TStringField
      FieldName = 'N6'
      Size = 200
    end
    object mtKorIzm2Z6: TFloatField
      FieldName = 'Z6'
    end
    object mtKorIzm2H6: TStringField
      FieldName = 'H6'
      Size = 100
    end
    object mtKorIzm2N7: TStringField
      FieldName = 'N7'
      Size = 200
    end
    object mtKorIzm2Z7: TFloatField
      FieldName = 'Z7'
    end
    object mtKorIzm2H7: TStringField
      FieldName = 'H7'
      Size = 100
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z3: TMTNumericDataFieldEh
          FieldName = 'Z3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N4: TMTStringDataFieldEh
          FieldName = 'N4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z4: TMTNumericDataFieldEh
          FieldName = 'Z4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H4: TMTStringDataFieldEh
          FieldName = 'H4'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N5: TMTStringDataFieldEh
          FieldName = 'N5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z5: TMTNumericDataFieldEh
          FieldName = 'Z5'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H5: TMTStringDataFieldEh
          FieldName = 'H5'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N6: TMTStringDataFieldEh
          FieldName = 'N6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z6: TMTNumericDataFieldEh
          FieldName = 'Z6'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H6: TMTStringDataFieldEh
          FieldName = 'H6'
          StringDataType = fdtStringEh
          Size = 100
        end
        object N7: TMTStringDataFieldEh
          FieldName = 'N7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z7: TMTNumericDataFieldEh
          FieldName = 'Z7'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H7: TMTStringDataFieldEh
          FieldName = 'H7'
          StringDataType = fdtStringEh
          Size = 100
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtParReg: TMemTableEh
    Active = True
    object mtParRegN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtParRegZ1: TFloatField
      FieldName = 'Z1'
    end
    object mtParRegH1: TStringField
      FieldName = 'H1'
      Size = 200
    end
    object mtParRegN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtParRegZ2: TFloatField
      FieldName = 'Z2'
    end
    object mtParRegH2: TStringField
      FieldName = 'H2'
      Size = 200
    end
    object mtParRegN3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtParRegZ3: TFloatField
      FieldName = 'Z3'
    end
    object mtParRegH3: TStringField
      FieldName = 'H3'
      Size = 200
    end
    object mtParRegN4: TStringField
      FieldName = 'N4'
      Size = 200
    end
    object mtParRegZ4: TFloatField
      FieldName = 'Z4'
    end
    object mtParRegH4: TStringField
      FieldName = 'H4'
      Size = 200
    end
    object mtParRegN5: TStringField
      FieldName = 'N5'
      Size = 200
    end
    object mtParRegZ5: TFloatField
      FieldName = 'Z5'
    end
    object mtParRegH5: TStringField
      FieldName = 'H5'
      Size = 200
    end
    object mtParRegN6: TStringField
      FieldName = 'N6'
      Size = 200
    end
    object mtParRegZ6: TFloatField
      FieldName = 'Z6'
    end
    object mtParRegH6: TStringField
      FieldName = 'H6'
      Size = 200
    end
    object mtParRegN7: TStringField
      FieldName = 'N7'
      Size = 200
    end
    object mtParRegZ7: TFloatField
      FieldName = 'Z7'
    end
    object mtParRegH7: TStringField
      FieldName = 'H7'
      Size = 200
    end
    object mtParRegN8: TStringField
      FieldName = 'N8'
      Size = 100
    end
    object mtParRegZ8: TFloatField
      FieldName = 'Z8'
    end
    object mtParRegH8: TStringField
      FieldName = 'H8'
      Size = 200
    end
    object mtParRegN9: TStringField
      FieldName = 'N9'
      Size = 100
    end
    object mtParRegZ9: TFloatField
      FieldName = 'Z9'
    end
    object mtParRegH9: TStringField
      FieldName = 'H9'
      Size = 200
    end
    object mtParRegN10: TStringField
      FieldName = 'N10'
      Size = 100
    end
    object mtParRegZ10: TFloatField
      FieldName = 'Z10'
    end
    object mtParRegH10: TStringField
      FieldName = 'H10'
      Size = 200
    end
    object mtParRegN11: TStringField
      FieldName = 'N11'
      Size = 100
    end
    object mtParRegZ11: TFloatField
      FieldName = 'Z11'
    end
    object mtParRegH11: TStringField
      FieldName = 'H11'
      Size = 250
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z3: TMTNumericDataFieldEh
          FieldName = 'Z3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N4: TMTStringDataFieldEh
          FieldName = 'N4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z4: TMTNumericDataFieldEh
          FieldName = 'Z4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H4: TMTStringDataFieldEh
          FieldName = 'H4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N5: TMTStringDataFieldEh
          FieldName = 'N5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z5: TMTNumericDataFieldEh
          FieldName = 'Z5'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H5: TMTStringDataFieldEh
          FieldName = 'H5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N6: TMTStringDataFieldEh
          FieldName = 'N6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z6: TMTNumericDataFieldEh
          FieldName = 'Z6'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H6: TMTStringDataFieldEh
          FieldName = 'H6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N7: TMTStringDataFieldEh
          FieldName = 'N7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z7: TMTNumericDataFieldEh
          FieldName = 'Z7'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H7: TMTStringDataFieldEh
          FieldName = 'H7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N8: TMTStringDataFieldEh
          FieldName = 'N8'
          StringDataType = fdtStringEh
          Size = 100
        end
        object Z8: TMTNumericDataFieldEh
          FieldName = 'Z8'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H8: TMTStringDataFieldEh
          FieldName = 'H8'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N9: TMTStringDataFieldEh
          FieldName = 'N9'
          StringDataType = fdtStringEh
          Size = 100
        end
        object Z9: TMTNumericDataFieldEh
          FieldName = 'Z9'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H9: TMTStringDataFieldEh
          FieldName = 'H9'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N10: TMTStringDataFieldEh
          FieldName = 'N10'
          StringDataType = fdtStringEh
          Size = 100
        end
        object Z10: TMTNumericDataFieldEh
          FieldName = 'Z10'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H10: TMTStringDataFieldEh
          FieldName = 'H10'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N11: TMTStringDataFieldEh
          FieldName = 'N11'
          StringDataType = fdtStringEh
          Size = 100
        end
        object Z11: TMTNumericDataFieldEh
          FieldName = 'Z11'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H11: TMTStringDataFieldEh
          FieldName = 'H11'
          StringDataType = fdtStringEh
          Size = 250
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtParZ: TMemTableEh
    Active = True
    object mtParZN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtParZZ1: TFloatField
      FieldName = 'Z1'
    end
    object mtParZH1: TStringField
      FieldName = 'H1'
      Size = 200
    end
    object mtParZN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtParZZ2: TFloatField
      FieldName = 'Z2'
    end
    object mtParZH2: TStringField
      FieldName = 'H2'
      Size = 200
    end
    object mtParZN3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtParZZ3: TFloatField
      FieldName = 'Z3'
    end
    object mtParZH3: TStringField
      FieldName = 'H3'
      Size = 200
    end
    object mtParZN4: TStringField
      FieldName = 'N4'
      Size = 200
    end
    object mtParZZ4: TFloatField
      FieldName = 'Z4'
    end
    object mtParZH4: TStringField
      FieldName = 'H4'
      Size = 200
    end
    object mtParZN5: TStringField
      FieldName = 'N5'
      Size = 200
    end
    object mtParZZ5: TFloatField
      FieldName = 'Z5'
    end
    object mtParZH5: TStringField
      FieldName = 'H5'
      Size = 200
    end
    object mtParZN6: TStringField
      FieldName = 'N6'
      Size = 200
    end
    object mtParZZ6: TFloatField
      FieldName = 'Z6'
    end
    object mtParZH6: TStringField
      FieldName = 'H6'
      Size = 200
    end
    object mtParZN7: TStringField
      FieldName = 'N7'
      Size = 200
    end
    object mtParZZ7: TFloatField
      FieldName = 'Z7'
    end
    object mtParZH7: TStringField
      FieldName = 'H7'
      Size = 200
    end
    object mtParZN8: TStringField
      FieldName = 'N8'
      Size = 100
    end
    object mtParZZ8: TFloatField
      FieldName = 'Z8'
    end
    object mtParZH8: TStringField
      FieldName = 'H8'
      Size = 200
    end
    object mtParZN9: TStringField
      FieldName = 'N9'
      Size = 100
    end
    object mtParZZ9: TFloatField
      FieldName = 'Z9'
    end
    object mtParZH9: TStringField
      FieldName = 'H9'
      Size = 200
    end
    object mtParZN10: TStringField
      FieldName = 'N10'
      Size = 200
    end
    object mtParZZ10: TFloatField
      FieldName = 'Z10'
    end
    object mtParZH10: TStringField
      FieldName = 'H10'
      Size = 200
    end
    object mtParZN11: TStringField
      FieldName = 'N11'
      Size = 200
    end
    object mtParZZ11: TFloatField
      FieldName = 'Z11'
    end
    object mtParZH11: TStringField
      FieldName = 'H11'
      Size = 200
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z3: TMTNumericDataFieldEh
          FieldName = 'Z3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N4: TMTStringDataFieldEh
          FieldName = 'N4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z4: TMTNumericDataFieldEh
          FieldName = 'Z4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H4: TMTStringDataFieldEh
          FieldName = 'H4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N5: TMTStringDataFieldEh
          FieldName = 'N5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z5: TMTNumericDataFieldEh
          FieldName = 'Z5'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H5: TMTStringDataFieldEh
          FieldName = 'H5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N6: TMTStringDataFieldEh
          FieldName = 'N6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z6: TMTNumericDataFieldEh
          FieldName = 'Z6'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H6: TMTStringDataFieldEh
          FieldName = 'H6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N7: TMTStringDataFieldEh
          FieldName = 'N7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z7: TMTNumericDataFieldEh
          FieldName = 'Z7'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H7: TMTStringDataFieldEh
          FieldName = 'H7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N8: TMTStringDataFieldEh
          FieldName = 'N8'
          StringDataType = fdtStringEh
          Size = 100
        end
        object Z8: TMTNumericDataFieldEh
          FieldName = 'Z8'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H8: TMTStringDataFieldEh
          FieldName = 'H8'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N9: TMTStringDataFieldEh
          FieldName = 'N9'
          StringDataType = fdtStringEh
          Size = 100
        end
        object Z9: TMTNumericDataFieldEh
          FieldName = 'Z9'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H9: TMTStringDataFieldEh
          FieldName = 'H9'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N10: TMTStringDataFieldEh
          FieldName = 'N10'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z10: TMTNumericDataFieldEh
          FieldName = 'Z10'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H10: TMTStringDataFieldEh
          FieldName = 'H10'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N11: TMTStringDataFieldEh
          FieldName = 'N11'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z11: TMTNumericDataFieldEh
          FieldName = 'Z11'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H11: TMTStringDataFieldEh
          FieldName = 'H11'
          StringDataType = fdtStringEh
          Size = 200
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtCEE: TMemTableEh
    Active = True
    object mtCEEN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtCEEZ1: TFloatField
      FieldName = 'Z1'
    end
    object mtCEEH1: TStringField
      FieldName = 'H1'
      Size = 250
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 250
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtPrr: TMemTableEh
    Active = True
    object mtPrrN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtPrrZ1: TFloatField
      FieldName = 'Z1'
    end
    object mtPrrH1: TStringField
      FieldName = 'H1'
      Size = 200
    end
    object mtPrrN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtPrrZ2: TFloatField
      FieldName = 'Z2'
    end
    object mtPrrH2: TStringField
      FieldName = 'H2'
      Size = 200
    end
    object mtPrrN3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtPrrZ3: TFloatField
      FieldName = 'Z3'
    end
    object mtPrrH3: TStringField
      FieldName = 'H3'
      Size = 200
    end
    object mtPrrN4: TStringField
      FieldName = 'N4'
      Size = 200
    end
    object mtPrrZ4: TFloatField
      FieldName = 'Z4'
    end
    object mtPrrH4: TStringField
      FieldName = 'H4'
      Size = 200
    end
    object mtPrrN5: TStringField
      FieldName = 'N5'
      Size = 200
    end
    object mtPrrZ5: TFloatField
      FieldName = 'Z5'
    end
    object mtPrrH5: TStringField
      FieldName = 'H5'
      Size = 200
    end
    object mtPrrN6: TStringField
      FieldName = 'N6'
      Size = 200
    end
    object mtPrrZ6: TFloatField
      FieldName = 'Z6'
    end
    object mtPrrH6: TStringField
      FieldName = 'H6'
      Size = 200
    end
    object mtPrrN7: TStringField
      FieldName = 'N7'
      Size = 200
    end
    object mtPrrZ7: TFloatField
      FieldName = 'Z7'
    end
    object mtPrrH7: TStringField
      FieldName = 'H7'
      Size = 200
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z3: TMTNumericDataFieldEh
          FieldName = 'Z3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N4: TMTStringDataFieldEh
          FieldName = 'N4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z4: TMTNumericDataFieldEh
          FieldName = 'Z4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H4: TMTStringDataFieldEh
          FieldName = 'H4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N5: TMTStringDataFieldEh
          FieldName = 'N5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z5: TMTNumericDataFieldEh
          FieldName = 'Z5'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H5: TMTStringDataFieldEh
          FieldName = 'H5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N6: TMTStringDataFieldEh
          FieldName = 'N6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z6: TMTNumericDataFieldEh
          FieldName = 'Z6'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H6: TMTStringDataFieldEh
          FieldName = 'H6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N7: TMTStringDataFieldEh
          FieldName = 'N7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z7: TMTNumericDataFieldEh
          FieldName = 'Z7'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H7: TMTStringDataFieldEh
          FieldName = 'H7'
          StringDataType = fdtStringEh
          Size = 200
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtKfVU: TMemTableEh
    Active = True
    object mtKfVUN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtKfVUZ1: TFloatField
      FieldName = 'Z1'
    end
    object mtKfVUH1: TStringField
      FieldName = 'H1'
      Size = 200
    end
    object mtKfVUN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtKfVUZ2: TFloatField
      FieldName = 'Z2'
    end
    object mtKfVUH2: TStringField
      FieldName = 'H2'
      Size = 200
    end
    object mtKfVUN3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtKfVUZ3: TFloatField
      FieldName = 'Z3'
    end
    object mtKfVUH3: TStringField
      FieldName = 'H3'
      Size = 200
    end
    object mtKfVUN4: TStringField
      FieldName = 'N4'
      Size = 200
    end
    object mtKfVUZ4: TFloatField
      FieldName = 'Z4'
    end
    object mtKfVUH4: TStringField
      FieldName = 'H4'
      Size = 200
    end
    object mtKfVUN5: TStringField
      FieldName = 'N5'
      Size = 200
    end
    object mtKfVUZ5: TFloatField
      FieldName = 'Z5'
    end
    object mtKfVUH5: TStringField
      FieldName = 'H5'
      Size = 200
    end
    object mtKfVUN6: TStringField
      FieldName = 'N6'
      Size = 200
    end
    object mtKfVUZ6: TFloatField
      FieldName = 'Z6'
    end
    object mtKfVUH6: TStringField
      FieldName = 'H6'
      Size = 200
    end
    object mtKfVUN7: TStringField
      FieldName = 'N7'
      Size = 200
    end
    object mtKfVUZ7: TFloatField
      FieldName = 'Z7'
    end
    object mtKfVUH7: TStringField
      FieldName = 'H7'
      Size = 200
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z3: TMTNumericDataFieldEh
          FieldName = 'Z3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N4: TMTStringDataFieldEh
          FieldName = 'N4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z4: TMTNumericDataFieldEh
          FieldName = 'Z4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H4: TMTStringDataFieldEh
          FieldName = 'H4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N5: TMTStringDataFieldEh
          FieldName = 'N5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z5: TMTNumericDataFieldEh
          FieldName = 'Z5'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H5: TMTStringDataFieldEh
          FieldName = 'H5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N6: TMTStringDataFieldEh
          FieldName = 'N6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z6: TMTNumericDataFieldEh
          FieldName = 'Z6'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H6: TMTStringDataFieldEh
          FieldName = 'H6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N7: TMTStringDataFieldEh
          FieldName = 'N7'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Z7: TMTNumericDataFieldEh
          FieldName = 'Z7'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object H7: TMTStringDataFieldEh
          FieldName = 'H7'
          StringDataType = fdtStringEh
          Size = 200
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtParT: TMemTableEh
    Active = True
    object mtParTN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtParTN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtParTN3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtParTN4: TStringField
      FieldName = 'N4'
      Size = 200
    end
    object mtParTN5: TStringField
      FieldName = 'N5'
      Size = 200
    end
    object mtParTN6: TStringField
      FieldName = 'N6'
      Size = 200
    end
    object mtParTH1: TStringField
      FieldName = 'H1'
      Size = 200
    end
    object mtParTH2: TStringField
      FieldName = 'H2'
      Size = 200
    end
    object mtParTH3: TStringField
      FieldName = 'H3'
      Size = 200
    end
    object mtParTH4: TStringField
      FieldName = 'H4'
      Size = 200
    end
    object mtParTH5: TStringField
      FieldName = 'H5'
      Size = 200
    end
    object mtParTH6: TStringField
      FieldName = 'H6'
      Size = 200
    end
    object mtParTNOn: TStringField
      FieldName = 'NOn'
      Size = 20
    end
    object mtParTNOff: TStringField
      FieldName = 'NOff'
      Size = 20
    end
    object mtParTNEnb: TStringField
      FieldName = 'NEnb'
      Size = 20
    end
    object mtParTNEnbZ: TStringField
      FieldName = 'NEnbZ'
      Size = 10
    end
    object mtParTOn: TIntegerField
      FieldName = 'On'
    end
    object mtParTOff: TIntegerField
      FieldName = 'Off'
    end
    object mtParTEnbD: TBooleanField
      FieldName = 'EnbD'
    end
    object mtParTEnbZ: TBooleanField
      FieldName = 'EnbZ'
    end
    object mtParTOn1: TFloatField
      FieldName = 'On1'
    end
    object mtParTOff1: TFloatField
      FieldName = 'Off1'
    end
    object mtParTEnbD1: TBooleanField
      FieldName = 'EnbD1'
    end
    object mtParTEnbZ1: TBooleanField
      FieldName = 'EnbZ1'
    end
    object mtParTOn2: TFloatField
      FieldName = 'On2'
    end
    object mtParTOff2: TFloatField
      FieldName = 'Off2'
    end
    object mtParTEnbD2: TBooleanField
      FieldName = 'EnbD2'
    end
    object mtParTEnbZ2: TBooleanField
      FieldName = 'EnbZ2'
    end
    object mtParTOn3: TFloatField
      FieldName = 'On3'
    end
    object mtParTOff3: TFloatField
      FieldName = 'Off3'
    end
    object mtParTEnbD3: TBooleanField
      FieldName = 'EnbD3'
    end
    object mtParTEnbZ3: TBooleanField
      FieldName = 'EnbZ3'
    end
    object mtParTOn4: TFloatField
      FieldName = 'On4'
    end
    object mtParTOff4: TFloatField
      FieldName = 'Off4'
    end
    object mtParTEnbD4: TBooleanField
      FieldName = 'EnbD4'
    end
    object mtParTEnbZ4: TBooleanField
      FieldName = 'EnbZ4'
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N4: TMTStringDataFieldEh
          FieldName = 'N4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N5: TMTStringDataFieldEh
          FieldName = 'N5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N6: TMTStringDataFieldEh
          FieldName = 'N6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H4: TMTStringDataFieldEh
          FieldName = 'H4'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H5: TMTStringDataFieldEh
          FieldName = 'H5'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H6: TMTStringDataFieldEh
          FieldName = 'H6'
          StringDataType = fdtStringEh
          Size = 200
        end
        object NOn: TMTStringDataFieldEh
          FieldName = 'NOn'
          StringDataType = fdtStringEh
          Size = 20
        end
        object NOff: TMTStringDataFieldEh
          FieldName = 'NOff'
          StringDataType = fdtStringEh
          Size = 20
        end
        object NEnb: TMTStringDataFieldEh
          FieldName = 'NEnb'
          StringDataType = fdtStringEh
          Size = 20
        end
        object NEnbZ: TMTStringDataFieldEh
          FieldName = 'NEnbZ'
          StringDataType = fdtStringEh
          Size = 10
        end
        object On: TMTNumericDataFieldEh
          FieldName = 'On'
          NumericDataType = fdtIntegerEh
        end
        object Off: TMTNumericDataFieldEh
          FieldName = 'Off'
          NumericDataType = fdtIntegerEh
        end
        object EnbD: TMTBooleanDataFieldEh
          FieldName = 'EnbD'
        end
        object EnbZ: TMTBooleanDataFieldEh
          FieldName = 'EnbZ'
        end
        object On1: TMTNumericDataFieldEh
          FieldName = 'On1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object Off1: TMTNumericDataFieldEh
          FieldName = 'Off1'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object EnbD1: TMTBooleanDataFieldEh
          FieldName = 'EnbD1'
        end
        object EnbZ1: TMTBooleanDataFieldEh
          FieldName = 'EnbZ1'
        end
        object On2: TMTNumericDataFieldEh
          FieldName = 'On2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object Off2: TMTNumericDataFieldEh
          FieldName = 'Off2'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object EnbD2: TMTBooleanDataFieldEh
          FieldName = 'EnbD2'
        end
        object EnbZ2: TMTBooleanDataFieldEh
          FieldName = 'EnbZ2'
        end
        object On3: TMTNumericDataFieldEh
          FieldName = 'On3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object Off3: TMTNumericDataFieldEh
          FieldName = 'Off3'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object EnbD3: TMTBooleanDataFieldEh
          FieldName = 'EnbD3'
        end
        object EnbZ3: TMTBooleanDataFieldEh
          FieldName = 'EnbZ3'
        end
        object On4: TMTNumericDataFieldEh
          FieldName = 'On4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object Off4: TMTNumericDataFieldEh
          FieldName = 'Off4'
          NumericDataType = fdtFloatEh
          Precision = 15
        end
        object EnbD4: TMTBooleanDataFieldEh
          FieldName = 'EnbD4'
        end
        object EnbZ4: TMTBooleanDataFieldEh
          FieldName = 'EnbZ4'
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object mtInf: TMemTableEh
    Active = True
    object mtInfN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtInfN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtInfN3: TStringField
      FieldName = 'N3'
      Size = 200
    end
    object mtInfTyp: TStringField
      FieldName = 'Typ'
      Size = 10
    end
    object mtInfDT: TStringField
      FieldName = 'DT'
      Size = 11
    end
    object mtInfNum: TStringField
      FieldName = 'Num'
      Size = 10
    end
    object mtInfKod: TStringField
      FieldName = 'Kod'
      Size = 10
    end
    object mtInfKodK: TStringField
      FieldName = 'KodK'
      Size = 10
    end
    object mtInfIP: TStringField
      FieldName = 'IP'
      Size = 10
    end
    object mtInfNumM: TStringField
      FieldName = 'NumM'
      Size = 10
    end
    object mtInfH1: TStringField
      FieldName = 'H1'
      Size = 200
    end
    object mtInfH2: TStringField
      FieldName = 'H2'
      Size = 200
    end
    object mtInfH3: TStringField
      FieldName = 'H3'
      Size = 200
    end
    object mtInfF1: TStringField
      FieldName = 'F1'
      Size = 33
    end
    object mtInfZ1: TIntegerField
      FieldName = 'Z1'
    end
    object mtInfS1: TDateField
      FieldName = 'S1'
    end
    object mtInfIP1: TStringField
      FieldName = 'IP1'
      Size = 10
    end
    object mtInfnumM1: TIntegerField
      FieldName = 'numM1'
    end
    object mtInfKod1: TIntegerField
      FieldName = 'Kod1'
    end
    object mtInfkodK1: TIntegerField
      FieldName = 'kodK1'
    end
    object mtInfF2: TStringField
      FieldName = 'F2'
      Size = 33
    end
    object mtInfZ2: TIntegerField
      FieldName = 'Z2'
    end
    object mtInfS2: TDateField
      FieldName = 'S2'
    end
    object mtInfIP2: TStringField
      FieldName = 'IP2'
      Size = 10
    end
    object mtInfnumM2: TIntegerField
      FieldName = 'numM2'
    end
    object mtInfKod2: TIntegerField
      FieldName = 'Kod2'
    end
    object mtInfkodK2: TIntegerField
      FieldName = 'kodK2'
    end
    object mtInfF3: TStringField
      FieldName = 'F3'
      Size = 33
    end
    object mtInfZ3: TIntegerField
      FieldName = 'Z3'
    end
    object mtInfS3: TDateField
      FieldName = 'S3'
    end
    object mtInfIP3: TStringField
      FieldName = 'IP3'
      Size = 10
    end
    object mtInfnumM3: TIntegerField
      FieldName = 'numM3'
    end
    object mtInfKod3: TIntegerField
      FieldName = 'Kod3'
    end
    object mtInfkodK3: TIntegerField
      FieldName = 'kodK3'
    end
    object mtInfF4: TStringField
      FieldName = 'F4'
      Size = 33
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object N3: TMTStringDataFieldEh
          FieldName = 'N3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object Typ: TMTStringDataFieldEh
          FieldName = 'Typ'
          StringDataType = fdtStringEh
          Size = 10
        end
        object DT: TMTStringDataFieldEh
          FieldName = 'DT'
          StringDataType = fdtStringEh
          Size = 11
        end
        object Num: TMTStringDataFieldEh
          FieldName = 'Num'
          StringDataType = fdtStringEh
          Size = 10
        end
        object Kod: TMTStringDataFieldEh
          FieldName = 'Kod'
          StringDataType = fdtStringEh
          Size = 10
        end
        object KodK: TMTStringDataFieldEh
          FieldName = 'KodK'
          StringDataType = fdtStringEh
          Size = 10
        end
        object IP: TMTStringDataFieldEh
          FieldName = 'IP'
          StringDataType = fdtStringEh
          Size = 10
        end
        object NumM: TMTStringDataFieldEh
          FieldName = 'NumM'
          StringDataType = fdtStringEh
          Size = 10
        end
        object H1: TMTStringDataFieldEh
          FieldName = 'H1'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H2: TMTStringDataFieldEh
          FieldName = 'H2'
          StringDataType = fdtStringEh
          Size = 200
        end
        object H3: TMTStringDataFieldEh
          FieldName = 'H3'
          StringDataType = fdtStringEh
          Size = 200
        end
        object F1: TMTStringDataFieldEh
          FieldName = 'F1'
          StringDataType = fdtStringEh
          Size = 33
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtIntegerEh
        end
        object S1: TMTDateTimeDataFieldEh
          FieldName = 'S1'
          DateTimeDataType = fdtDateEh
        end
        object IP1: TMTStringDataFieldEh
          FieldName = 'IP1'
          StringDataType = fdtStringEh
          Size = 10
        end
        object numM1: TMTNumericDataFieldEh
          FieldName = 'numM1'
          NumericDataType = fdtIntegerEh
        end
        object Kod1: TMTNumericDataFieldEh
          FieldName = 'Kod1'
          NumericDataType = fdtIntegerEh
        end
        object kodK1: TMTNumericDataFieldEh
          FieldName = 'kodK1'
          NumericDataType = fdtIntegerEh
        end
        object F2: TMTStringDataFieldEh
          FieldName = 'F2'
          StringDataType = fdtStringEh
          Size = 33
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtIntegerEh
        end
        object S2: TMTDateTimeDataFieldEh
          FieldName = 'S2'
          DateTimeDataType = fdtDateEh
        end
        object IP2: TMTStringDataFieldEh
          FieldName = 'IP2'
          StringDataType = fdtStringEh
          Size = 10
        end
        object numM2: TMTNumericDataFieldEh
          FieldName = 'numM2'
          NumericDataType = fdtIntegerEh
        end
        object Kod2: TMTNumericDataFieldEh
          FieldName = 'Kod2'
          NumericDataType = fdtIntegerEh
        end
        object kodK2: TMTNumericDataFieldEh
          FieldName = 'kodK2'
          NumericDataType = fdtIntegerEh
        end
        object F3: TMTStringDataFieldEh
          FieldName = 'F3'
          StringDataType = fdtStringEh
          Size = 33
        end
        object Z3: TMTNumericDataFieldEh
          FieldName = 'Z3'
          NumericDataType = fdtIntegerEh
        end
        object S3: TMTDateTimeDataFieldEh
          FieldName = 'S3'
          DateTimeDataType = fdtDateEh
        end
        object IP3: TMTStringDataFieldEh
          FieldName = 'IP3'
          StringDataType = fdtStringEh
          Size = 10
        end
        object numM3: TMTNumericDataFieldEh
          FieldName = 'numM3'
          NumericDataType = fdtIntegerEh
        end
        object Kod3: TMTNumericDataFieldEh
          FieldName = 'Kod3'
          NumericDataType = fdtIntegerEh
        end
        object kodK3: TMTNumericDataFieldEh
          FieldName = 'kodK3'
          NumericDataType = fdtIntegerEh
        end
        object F4: TMTStringDataFieldEh
          FieldName = 'F4'
          StringDataType = fdtStringEh
          Size = 33
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object dsKorIzm: TDataSource
    DataSet = mtKorIzm
  end
  object dsKorIzm2: TDataSource
    DataSet = mtKorIzm2
  end
  object dsParReg: TDataSource
    DataSet = mtParReg
  end
  object dsParZ: TDataSource
    DataSet = mtParZ
  end
  object dsCEE: TDataSource
    DataSet = mtCEE
  end
  object dsPrr: TDataSource
    DataSet = mtPrr
  end
  object dsKfVU: TDataSource
    DataSet = mtKfVU
  end
  object dsParT: TDataSource
    DataSet = mtParT
  end
  object DataSource1: TDataSource
    DataSet = mtInf
  end
end
