object SampleForm: TSampleForm
  Left = 40
  Top = 30
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Мониторинг и конфигурирование станций типа ''ВЕРНОК'' — образец формы'
  ClientHeight = 470
  ClientWidth = 660
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PopupMenu = PopupMenu1
  Position = poDesigned
  Visible = True
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 10
    Width = 120
    Height = 13
    Caption = 'Номер станции:'
  end
  object Label2: TLabel
    Left = 8
    Top = 38
    Width = 120
    Height = 13
    Caption = 'Дата выпуска:'
    Font.Color = clNavy
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Edit1: TEdit
    Left = 130
    Top = 6
    Width = 121
    Height = 21
    TabOrder = 0
    Text = 'СКЗ-1234'
  end
  object MaskEdit1: TMaskEdit
    Left = 130
    Top = 34
    Width = 121
    Height = 21
    EditMask = '!99/99/0000;1;_'
    TabOrder = 1
    Text = '12.05.2024'
  end
  object ComboBox1: TComboBox
    Left = 270
    Top = 6
    Width = 150
    Height = 21
    Style = csDropDownList
    ItemIndex = 1
    TabOrder = 2
    Items.Strings = (
      'Один'
      'Ведущий'
      'Ведомый')
  end
  object CheckBox1: TCheckBox
    Left = 270
    Top = 36
    Width = 150
    Height = 17
    Caption = 'Контроль блоков ТУ'
    Checked = True
    State = cbChecked
    TabOrder = 3
  end
  object StaticText1: TStaticText
    Left = 440
    Top = 8
    Width = 200
    Height = 17
    AutoSize = False
    BorderStyle = sbsSunken
    Caption = 'Уровень доступа: 2'
    TabOrder = 4
  end
  object Memo1: TMemo
    Left = 8
    Top = 66
    Width = 243
    Height = 89
    Lines.Strings = (
      'Текст пользователя станции.'
      'Вторая строка текста.'
      'Третья строка: ёЁ ъЪ щЩ.')
    ScrollBars = ssVertical
    TabOrder = 5
  end
  object ListBox1: TListBox
    Left = 270
    Top = 66
    Width = 150
    Height = 89
    Style = lbOwnerDrawFixed
    ItemHeight = 16
    Items.Strings = (
      'Норма'
      'Предупреждение'
      'Авария'
      'Нет связи'
      'Перегрев'
      'Обрыв нагрузки')
    TabOrder = 6
    OnDrawItem = ListBox1DrawItem
  end
  object RadioGroup1: TRadioGroup
    Left = 440
    Top = 32
    Width = 200
    Height = 89
    Caption = 'Режим синхронизации'
    ItemIndex = 0
    Items.Strings = (
      'Один'
      'Ведущий'
      'Ведомый')
    TabOrder = 7
  end
  object GroupBox1: TGroupBox
    Left = 8
    Top = 164
    Width = 412
    Height = 105
    Caption = 'Уставки'
    TabOrder = 8
    object RadioButton1: TRadioButton
      Left = 12
      Top = 20
      Width = 150
      Height = 17
      Caption = 'Стабилизация тока'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object RadioButton2: TRadioButton
      Left = 12
      Top = 42
      Width = 170
      Height = 17
      Caption = 'Стабилизация потенциала'
      TabOrder = 1
    end
    object Bevel1: TBevel
      Left = 190
      Top = 18
      Width = 2
      Height = 78
      Shape = bsLeftLine
    end
    object Shape1: TShape
      Left = 204
      Top = 22
      Width = 34
      Height = 34
      Brush.Color = clLime
      Shape = stCircle
    end
    object Shape2: TShape
      Left = 248
      Top = 22
      Width = 34
      Height = 34
      Brush.Color = clRed
    end
    object SpeedButton1: TSpeedButton
      Left = 296
      Top = 24
      Width = 100
      Height = 25
      Caption = 'Стоп!'
      Font.Color = clMaroon
      Font.Style = [fsBold]
      ParentFont = False
    end
    object ScrollBar1: TScrollBar
      Left = 12
      Top = 72
      Width = 170
      Height = 17
      Max = 100
      Position = 65
      TabOrder = 2
      OnChange = ScrollBar1Change
    end
    object Gauge1: TDemoGauge
      Left = 204
      Top = 62
      Width = 196
      Height = 36
    end
  end
  object MonthCalendar1: TMonthCalendar
    Left = 440
    Top = 130
    Width = 200
    Height = 160
    TabOrder = 9
  end
  object Panel1: TPanel
    Left = 8
    Top = 300
    Width = 644
    Height = 130
    BevelInner = bvLowered
    Caption = 'Панель кнопок'
    Alignment = taRightJustify
    TabOrder = 10
    object bWrite: TBitBtn
      Left = 10
      Top = 10
      Width = 150
      Height = 28
      Caption = 'Записать блок'
      Font.Charset = RUSSIAN_CHARSET
      Font.Color = clRed
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      TabOrder = 0
      OnClick = bWriteClick
    end
    object bRead: TBitBtn
      Left = 170
      Top = 10
      Width = 150
      Height = 28
      Caption = 'Прочитать блок'
      Font.Charset = RUSSIAN_CHARSET
      Font.Color = clGreen
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      TabOrder = 1
      OnClick = bReadClick
    end
    object BitBtn3: TBitBtn
      Left = 330
      Top = 10
      Width = 100
      Height = 28
      TabOrder = 2
      Kind = bkOK
    end
    object Button1: TButton
      Left = 10
      Top = 50
      Width = 150
      Height = 25
      Caption = 'Обычная кнопка'
      TabOrder = 3
    end
    object Edit2: TEdit
      Left = 170
      Top = 52
      Width = 150
      Height = 21
      TabOrder = 4
      Text = 'Ввод значения'
    end
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 451
    Width = 660
    Height = 19
    Panels = <
      item
        Text = 'COM1'
        Width = 150
      end
      item
        Text = 'Сбоев связи: 0'
        Width = 150
      end
      item
        Text = 'Режим: Один'
        Width = 200
      end
      item
        Text = 'Блоки ТУ в норме'
        Width = 110
      end
      item
        Text = '0'
        Width = 50
      end>
  end
  object Timer1: TTimer
    Interval = 200
    OnTimer = Timer1Timer
    Left = 600
    Top = 300
  end
  object PopupMenu1: TPopupMenu
    Left = 560
    Top = 300
    object N1: TMenuItem
      Caption = 'Прочитать всё'
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object N3: TMenuItem
      Caption = 'Выход'
    end
  end
end
