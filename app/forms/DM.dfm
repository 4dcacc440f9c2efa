object DM: TDM
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  Left = 285
  Top = 161
  Height = 479
  Width = 741
  object ADOCon: TADOConnection
    Connected = True
    LoginPrompt = False
    Mode = cmShareDenyNone
    Provider = 'Microsoft.Jet.OLEDB.4.0'
    BeforeConnect = ADOConBeforeConnect
  end
  object tParZ2: TADOTable
    Connection = ADOCon
    TableName = 'ПарамЗащит2'
    object tParZ2Kljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tParZ2Oboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tParZ2Nazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tParZ2MinZnach: TFloatField
      FieldName = 'Мин_знач'
    end
    object tParZ2MaksZnach: TFloatField
      FieldName = 'Макс_знач'
    end
    object tParZ2Opisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tParZ2Formula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tParZ2Otobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
    object tParZ2Podkljuchenie: TBooleanField
      FieldName = 'Подключение'
    end
    object tParZ2Vkljuchenie: TFloatField
      FieldName = 'Включение'
    end
    object tParZ2Vykljuchenie: TFloatField
      FieldName = 'Выключение'
    end
    object tParZ2Zaschita: TBooleanField
      FieldName = 'Защита'
    end
  end
  object tKorIzm: TADOTable
    Connection = ADOCon
    TableName = 'КорИзмер'
    object tKorIzmKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tKorIzmOboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tKorIzmNazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tKorIzmMinZnach: TFloatField
      FieldName = 'Мин_знач'
    end
    object tKorIzmMaksZnach: TFloatField
      FieldName = 'Макс_знач'
    end
    object tKorIzmOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tKorIzmFormula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tKorIzmZnachenie: TFloatField
      FieldName = 'Значение'
    end
    object tKorIzmOtobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
  end
  object tParReg: TADOTable
    Connection = ADOCon
    TableName = 'ПарамРег'
    object tParRegKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tParRegOboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tParRegNazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tParRegMinZnach: TFloatField
      FieldName = 'Мин_знач'
    end
    object tParRegMaksZnach: TFloatField
      FieldName = 'Макс_знач'
    end
    object tParRegOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tParRegFormula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tParRegZnachenie: TFloatField
      FieldName = 'Значение'
    end
    object tParRegOtobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
  end
  object tParZ: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    TableName = 'ПарамЗащит'
    object tParZKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tParZOboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tParZNazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tParZMinZnach: TFloatField
      FieldName = 'Мин_знач'
    end
    object tParZMaksZnach: TFloatField
      FieldName = 'Макс_знач'
    end
    object tParZOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tParZFormula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tParZZnachenie: TFloatField
      FieldName = 'Значение'
    end
    object tParZOtobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
    object tParZPodkljuchenie: TBooleanField
      FieldName = 'Подключение'
    end
  end
  object tCEE: TADOTable
    Connection = ADOCon
    TableName = 'КоэфСчЭЭ'
    object tCEEKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tCEEOboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tCEENazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tCEEMinZnach: TFloatField
      FieldName = 'Мин_знач'
    end
    object tCEEMaksZnach: TFloatField
      FieldName = 'Макс_знач'
    end
    object tCEEOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tCEEFormula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tCEEZnachenie: TFloatField
      FieldName = 'Значение'
    end
    object tCEEOtobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
  end
  object tParT: TADOTable
    Connection = ADOCon
    TableName = 'ПарамЗащит2'
    object tParTKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tParTOboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tParTNazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tParTMinZnach: TFloatField
      FieldName = 'Мин_знач'
    end
    object tParTMaksZnach: TFloatField
      FieldName = 'Макс_знач'
    end
    object tParTOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tParTFormula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tParTOtobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
    object tParTPodkljuchenie: TBooleanField
      FieldName = 'Подключение'
    end
    object tParTVkljuchenie: TFloatField
      FieldName = 'Включение'
    end
    object tParTVykljuchenie: TFloatField
      FieldName = 'Выключение'
    end
    object tParTZaschita: TBooleanField
      FieldName = 'Защита'
    end
  end
  object tPrr: TADOTable
    Connection = ADOCon
    TableName = 'ПрочУст'
    object tPrrKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tPrrOboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tPrrNazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tPrrMinZnach: TIntegerField
      FieldName = 'Мин_знач'
    end
    object tPrrMaksZnach: TIntegerField
      FieldName = 'Макс_знач'
    end
    object tPrrOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tPrrFormula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tPrrZnachenie: TFloatField
      FieldName = 'Значение'
    end
    object tPrrOtobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
  end
  object tRegS: TADOTable
    Connection = ADOCon
    TableName = 'РежСинхр'
    object tRegSKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tRegSOboznachenie: TWideStringField
      FieldName = 'Обозначение'
      Size = 255
    end
    object tRegSNazvanie: TWideStringField
      FieldName = 'Название'
      Size = 255
    end
    object tRegSMinZnach: TFloatField
      FieldName = 'Мин_знач'
    end
    object tRegSMaksZnach: TFloatField
      FieldName = 'Макс_знач'
    end
    object tRegSOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tRegSFormula: TWideStringField
      FieldName = 'Формула'
      Size = 255
    end
    object tRegSZnachenie: TFloatField
      FieldName = 'Значение'
    end
    object tRegSOtobrazhenie: TBooleanField
      FieldName = 'Отображение'
    end
  end
  object tKfVU: TADOTable
    Connection = ADOCon
    TableName = 'КоэфВУ'
    object tKfVUKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tKfVUKoefficientToka: TFloatField
      FieldName = 'Коэффициент тока'
    end
    object tKfVUKoefficientNaprjazhenija: TFloatField
      FieldName = 'Коэффициент напряжения'
    end
    object tKfVUKoefficientPotenciala: TFloatField
      FieldName = 'Коэффициент потенциала'
    end
    object tKfVUMaksimalnoDopustimyjTok: TFloatField
      FieldName = 'Максимально допустимый ток'
    end
    object tKfVUDatchik1KKM: TFloatField
      FieldName = 'Датчик 1 (KKM)'
    end
    object tKfVUDatchik2Vyprjamitel: TFloatField
      FieldName = 'Датчик 2 (выпрямитель)'
    end
    object tKfVUDatchik3: TFloatField
      FieldName = 'Датчик 3'
    end
    object tKfVUDatchik4: TFloatField
      FieldName = 'Датчик 4'
    end
  end
  object tProt: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    IndexFieldNames = 'Typ; FlMdSynhr'
    OnCalcFields = tProtCalcFields
    TableName = 'Прототипы'
    object tProtKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tProtTyp: TWideStringField
      FieldName = 'Typ'
      Size = 40
    end
    object tProtTypM1: TWideStringField
      FieldName = 'TypM1'
      Size = 255
    end
    object tProtTypM2: TWideStringField
      FieldName = 'TypM2'
      Size = 255
    end
    object tProtFlCorAddI: TFloatField
      FieldName = 'FlCorAddI'
    end
    object tProtFlCorMulI: TFloatField
      FieldName = 'FlCorMulI'
    end
    object tProtFlCorAddU: TFloatField
      FieldName = 'FlCorAddU'
    end
    object tProtFlCorMulU: TFloatField
      FieldName = 'FlCorMulU'
    end
    object tProtFlCorMulP: TFloatField
      FieldName = 'FlCorMulP'
    end
    object tProtFlCorAddT: TFloatField
      FieldName = 'FlCorAddT'
    end
    object tProtFlCorMulT: TFloatField
      FieldName = 'FlCorMulT'
    end
    object tProtKI: TFloatField
      FieldName = 'KI'
    end
    object tProtKU: TFloatField
      FieldName = 'KU'
    end
    object tProtKP: TFloatField
      FieldName = 'KP'
    end
    object tProtMaxI: TFloatField
      FieldName = 'MaxI'
    end
    object tProtFlCfExWt: TFloatField
      FieldName = 'FlCfExWt'
    end
    object tProtFlBrkUon: TFloatField
      FieldName = 'FlBrkUon'
    end
    object tProtFlBrkUoff: TFloatField
      FieldName = 'FlBrkUoff'
    end
    object tProtFlBrkIoff: TFloatField
      FieldName = 'FlBrkIoff'
    end
    object tProtFlBrkULm: TFloatField
      FieldName = 'FlBrkULm'
    end
    object tProtFlBrkICh: TFloatField
      FieldName = 'FlBrkICh'
    end
    object tProtFlBrkPI: TFloatField
      FieldName = 'FlBrkPI'
    end
    object tProtFlBrkPU: TFloatField
      FieldName = 'FlBrkPU'
    end
    object tProtFlBrkPSI: TFloatField
      FieldName = 'FlBrkPSI'
    end
    object tProtFlCntPr: TFloatField
      FieldName = 'FlCntPr'
    end
    object tProtFlPrToff: TFloatField
      FieldName = 'FlPrToff'
    end
    object tProtFlPrTon: TFloatField
      FieldName = 'FlPrTon'
    end
    object tProtFlPrT1off: TFloatField
      FieldName = 'FlPrT1off'
    end
    object tProtFlPrT1on: TFloatField
      FieldName = 'FlPrT1on'
    end
    object tProtFlPrT2off: TFloatField
      FieldName = 'FlPrT2off'
    end
    object tProtFlPrT2on: TFloatField
      FieldName = 'FlPrT2on'
    end
    object tProtFlPrT3off: TFloatField
      FieldName = 'FlPrT3off'
    end
    object tProtFlPrT3on: TFloatField
      FieldName = 'FlPrT3on'
    end
    object tProtFlPrT4off: TFloatField
      FieldName = 'FlPrT4off'
    end
    object tProtFlPrT4on: TFloatField
      FieldName = 'FlPrT4on'
    end
    object tProtFlMaxPWM: TFloatField
      FieldName = 'FlMaxPWM'
    end
    object tProtFlMaxSetI: TFloatField
      FieldName = 'FlMaxSetI'
    end
    object tProtFlCfRIPr: TFloatField
      FieldName = 'FlCfRIPr'
    end
    object tProtFlCfRIIn: TFloatField
      FieldName = 'FlCfRIIn'
    end
    object tProtFlMaxErrI: TFloatField
      FieldName = 'FlMaxErrI'
    end
    object tProtFlCfRUIn: TFloatField
      FieldName = 'FlCfRUIn'
    end
    object tProtFlMaxErrU: TFloatField
      FieldName = 'FlMaxErrU'
    end
    object tProtFlCfRPIn: TFloatField
      FieldName = 'FlCfRPIn'
    end
    object tProtFlMaxErrP: TFloatField
      FieldName = 'FlMaxErrP'
    end
    object tProtFlCfFIIn: TFloatField
      FieldName = 'FlCfFIIn'
    end
    object tProtFlCfAddIn: TFloatField
      FieldName = 'FlCfAddIn'
    end
    object tProtFLTmOnDs: TFloatField
      FieldName = 'FLTmOnDs'
    end
    object tProtFLTmOfDs: TFloatField
      FieldName = 'FLTmOfDs'
    end
    object tProtFLTmScan: TFloatField
      FieldName = 'FLTmScan'
    end
    object tProtFlMdSynhr: TFloatField
      FieldName = 'FlMdSynhr'
    end
    object tProtD1: TFloatField
      FieldName = 'D1'
    end
    object tProtD2: TFloatField
      FieldName = 'D2'
    end
    object tProtD3: TFloatField
      FieldName = 'D3'
    end
    object tProtD4: TFloatField
      FieldName = 'D4'
    end
    object tProtNumM: TIntegerField
      FieldName = 'NumM'
    end
    object tProtIP: TWideStringField
      FieldName = 'IP'
      Size = 10
    end
    object tProtIPM1: TWideStringField
      FieldName = 'IPM1'
      Size = 10
    end
    object tProtIPM2: TWideStringField
      FieldName = 'IPM2'
      Size = 10
    end
    object tProtOpisanie: TWideStringField
      FieldName = 'Описание'
      Size = 255
    end
    object tProtInformacija: TWideStringField
      FieldName = 'Информация'
      Size = 255
    end
    object tProtDT: TDateTimeField
      FieldName = 'DT'
    end
    object tProtDTM1: TDateTimeField
      FieldName = 'DTM1'
    end
    object tProtDTM2: TDateTimeField
      FieldName = 'DTM2'
    end
    object tProtNum: TIntegerField
      FieldName = 'Num'
    end
    object tProtNumM1: TIntegerField
      FieldName = 'NumM1'
    end
    object tProtNumM2: TIntegerField
      FieldName = 'NumM2'
    end
    object tProtSynh: TStringField
      FieldKind = fkCalculated
      FieldName = 'Synh'
      Size = 10
    end
    object tProtEnD: TBooleanField
      FieldName = 'EnD'
    end
    object tProtEnZ: TBooleanField
      FieldName = 'EnZ'
    end
    object tProtEnD1: TBooleanField
      FieldName = 'EnD1'
    end
    object tProtEnZ1: TBooleanField
      FieldName = 'EnZ1'
    end
    object tProtEnD2: TBooleanField
      FieldName = 'EnD2'
    end
    object tProtEnZ2: TBooleanField
      FieldName = 'EnZ2'
    end
    object tProtEnD3: TBooleanField
      FieldName = 'EnD3'
    end
    object tProtEnZ3: TBooleanField
      FieldName = 'EnZ3'
    end
    object tProtEnD4: TBooleanField
      FieldName = 'EnD4'
    end
    object tProtEnZ4: TBooleanField
      FieldName = 'EnZ4'
    end
    object tProtOrder: TIntegerField
      FieldName = 'Order'
    end
    object tProtKod: TIntegerField
      FieldName = 'Kod'
    end
    object tProtKod1: TIntegerField
      FieldName = 'Kod1'
    end
    object tProtKod2: TIntegerField
      FieldName = 'Kod2'
    end
  end
  object tParamDat: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    TableName = 'ПарамДат'
    object tParamDatKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tParamDatImja: TWideStringField
      FieldName = 'Имя'
      Size = 25
    end
    object tParamDatTip: TWideStringField
      FieldName = 'Тип'
      Size = 25
    end
    object tParamDatSopr: TIntegerField
      FieldName = 'Сопр'
    end
    object tParamDatDatchik: TIntegerField
      FieldName = 'Датчик'
    end
  end
  object tDatchik: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    IndexFieldNames = 'Тип'
    MasterFields = 'Тип'
    MasterSource = dsParamDat
    TableName = 'Датчик'
    object tDatchikKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tDatchikTemperatura: TFloatField
      FieldName = 'Температура'
    end
    object tDatchikRtOm: TFloatField
      FieldName = 'Rt, Ом'
    end
    object tDatchikKodAcp: TFloatField
      FieldName = 'Код АЦП'
    end
    object tDatchikTip: TWideStringField
      FieldName = 'Тип'
      Size = 25
    end
  end
  object tKodDatTem: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    MasterFields = 'Датчик'
    MasterSource = dsParamDat
    TableName = 'КодДатТемп'
    object tKodDatTemKljuch: TAutoIncField
      FieldName = 'Ключ'
      ReadOnly = True
    end
    object tKodDatTemKod: TIntegerField
      FieldName = 'Код'
    end
    object tKodDatTemTemperatura: TFloatField
      FieldName = 'Температура'
    end
    object tKodDatTemDatchik: TIntegerField
      FieldName = 'Датчик'
    end
    object tKodDatTemFlash: TIntegerField
      FieldName = 'Flash'
    end
  end
  object qTest: TADOQuery
    Connection = ADOCon
  end
  object tRest: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    LockType = ltReadOnly
    TableName = 'Прототипы'
  end
  object dsParamDat: TDataSource
    DataSet = tParamDat
  end
  object dsDatchik: TDataSource
    DataSet = tDatchik
  end
  object dsKodDatTem: TDataSource
    DataSet = tKodDatTem
  end
end
