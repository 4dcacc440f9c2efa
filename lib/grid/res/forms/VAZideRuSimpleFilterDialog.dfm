object VAZideRuSimpleFilterDialog: TVAZideRuSimpleFilterDialog
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Пользовательский фильтр'
  ClientHeight = 218
  ClientWidth = 410
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 390
    Height = 15
    Caption = 'Показывать только те записи, значения которых:'
  end
  object ComboBox1: TComboBox
    Left = 8
    Top = 32
    Width = 160
    Height = 21
    Style = csDropDownList
  end
  object Edit1: TEdit
    Left = 176
    Top = 32
    Width = 226
    Height = 21
    Visible = False
  end
  object rbAnd: TRadioButton
    Left = 40
    Top = 64
    Width = 60
    Height = 17
    Caption = '&И'
    Checked = True
  end
  object rbOr: TRadioButton
    Left = 120
    Top = 64
    Width = 60
    Height = 17
    Caption = 'И&ли'
  end
  object ComboBox2: TComboBox
    Left = 8
    Top = 92
    Width = 160
    Height = 21
    Style = csDropDownList
  end
  object Edit2: TEdit
    Left = 176
    Top = 92
    Width = 226
    Height = 21
    Visible = False
  end
  object Label2: TLabel
    Left = 8
    Top = 128
    Width = 390
    Height = 15
    Caption = 'Знак '#39'_'#39' обозначает один любой знак'
  end
  object Label3: TLabel
    Left = 8
    Top = 148
    Width = 390
    Height = 15
    Caption = 'Знак '#39'%'#39' обозначает последовательность любых знаков'
  end
  object Button1: TButton
    Left = 234
    Top = 184
    Width = 80
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
  end
  object Button2: TButton
    Left = 322
    Top = 184
    Width = 80
    Height = 25
    Cancel = True
    Caption = 'Отмена'
    ModalResult = 2
  end
end
