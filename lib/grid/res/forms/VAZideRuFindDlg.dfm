object VAZideRuFindDlg: TVAZideRuFindDlg
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Поиск'
  ClientHeight = 141
  ClientWidth = 467
  KeyPreview = True
  Position = poScreenCenter
  OnKeyDown = FormKeyDown
  OnShow = FormShow
  object Label1: TLabel
    Left = 8
    Top = 11
    Width = 80
    Height = 15
    Caption = '&Образец:'
  end
  object Label2: TLabel
    Left = 8
    Top = 39
    Width = 80
    Height = 15
    Caption = '&Поиск в:'
  end
  object Label3: TLabel
    Left = 8
    Top = 67
    Width = 80
    Height = 15
    Caption = '&Совпадение:'
  end
  object Label4: TLabel
    Left = 8
    Top = 95
    Width = 80
    Height = 15
    Caption = 'Прос&мотр:'
  end
  object lTreeFindRange: TLabel
    Left = 8
    Top = 121
    Width = 80
    Height = 15
    Caption = 'Искать в дереве:'
  end
  object cbText: TDBComboBoxEh
    Left = 96
    Top = 8
    Width = 266
    Height = 21
    OnChange = cbTextChange
  end
  object cbFindIn: TDBComboBoxEh
    Left = 96
    Top = 36
    Width = 130
    Height = 21
    OnChange = cbFindInChange
  end
  object cbMatchinType: TDBComboBoxEh
    Left = 96
    Top = 64
    Width = 130
    Height = 21
    Items.Strings = (
      'С любой части поля'
      'Поля целиком'
      'С начала поля')
    KeyItems.Strings = (
      'С любой части поля'
      'Поля целиком'
      'С начала поля')
  end
  object cbFindDirection: TDBComboBoxEh
    Left = 96
    Top = 92
    Width = 130
    Height = 21
    Items.Strings = (
      'Вверх'
      'Вниз'
      'Все')
    KeyItems.Strings = (
      'Вверх'
      'Вниз'
      'Все')
    OnChange = cbTextChange
  end
  object cbCharCase: TDBCheckBoxEh
    Left = 234
    Top = 40
    Width = 134
    Height = 17
    Caption = 'С учетом ре&гистра'
  end
  object cbUseFormat: TDBCheckBoxEh
    Left = 234
    Top = 64
    Width = 134
    Height = 17
    Caption = 'С у&четом формата'
    State = cbChecked
  end
  object bFind: TButton
    Left = 372
    Top = 6
    Width = 85
    Height = 25
    Caption = 'На&йти далее'
    Default = True
    OnClick = bFindClick
  end
  object bCancel: TButton
    Left = 372
    Top = 36
    Width = 85
    Height = 25
    Cancel = True
    Caption = 'Закрыть'
    OnClick = bCancelClick
  end
  object dbcTreeFindRange: TDBComboBoxEh
    Left = 112
    Top = 116
    Width = 150
    Height = 21
    Items.Strings = (
      'Во всех ветвях'
      'В раскрытых ветвях'
      'В текущем уровне'
      'В текущей ветке')
    KeyItems.Strings = (
      'Во всех ветвях'
      'В раскрытых ветвях'
      'В текущем уровне'
      'В текущей ветке')
    OnChange = cbTextChange
  end
end
