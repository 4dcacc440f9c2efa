-- Schema of the reference database "BD.mdb".
-- Declared types are the vocabulary the SQL layer maps onto field types:
--   "Ключ" INTEGER PRIMARY KEY AUTOINCREMENT  auto-increment key (read-only field)
--   VARCHAR(n)  wide string of n characters      DOUBLE    floating point
--   INTEGER     32-bit integer                   BIT       Boolean, stored as 0 / 1
--   DATETIME    days since 30.12.1899 as a REAL, the way the Jet files keep them
-- The tables and columns are exactly those the program reads and writes by name.

PRAGMA foreign_keys = OFF;

-- Description tables: one row per stored parameter, keyed by its designation.
CREATE TABLE "КорИзмер" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Обозначение" VARCHAR(255),
  "Название"    VARCHAR(255),
  "Мин_знач"    DOUBLE,
  "Макс_знач"   DOUBLE,
  "Описание"    VARCHAR(255),
  "Формула"     VARCHAR(255),
  "Значение"    DOUBLE,
  "Отображение" BIT
);

CREATE TABLE "ПарамРег" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Обозначение" VARCHAR(255),
  "Название"    VARCHAR(255),
  "Мин_знач"    DOUBLE,
  "Макс_знач"   DOUBLE,
  "Описание"    VARCHAR(255),
  "Формула"     VARCHAR(255),
  "Значение"    DOUBLE,
  "Отображение" BIT
);

CREATE TABLE "ПарамЗащит" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Обозначение" VARCHAR(255),
  "Название"    VARCHAR(255),
  "Мин_знач"    DOUBLE,
  "Макс_знач"   DOUBLE,
  "Описание"    VARCHAR(255),
  "Формула"     VARCHAR(255),
  "Значение"    DOUBLE,
  "Отображение" BIT,
  "Подключение" BIT
);

CREATE TABLE "КоэфСчЭЭ" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Обозначение" VARCHAR(255),
  "Название"    VARCHAR(255),
  "Мин_знач"    DOUBLE,
  "Макс_знач"   DOUBLE,
  "Описание"    VARCHAR(255),
  "Формула"     VARCHAR(255),
  "Значение"    DOUBLE,
  "Отображение" BIT
);

-- Limits of the intermittent-mode times are whole numbers.
CREATE TABLE "ПрочУст" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Обозначение" VARCHAR(255),
  "Название"    VARCHAR(255),
  "Мин_знач"    INTEGER,
  "Макс_знач"   INTEGER,
  "Описание"    VARCHAR(255),
  "Формула"     VARCHAR(255),
  "Значение"    DOUBLE,
  "Отображение" BIT
);

CREATE TABLE "РежСинхр" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Обозначение" VARCHAR(255),
  "Название"    VARCHAR(255),
  "Мин_знач"    DOUBLE,
  "Макс_знач"   DOUBLE,
  "Описание"    VARCHAR(255),
  "Формула"     VARCHAR(255),
  "Значение"    DOUBLE,
  "Отображение" BIT
);

-- Temperature sensors of the protections: switch-on / switch-off temperatures and flags.
CREATE TABLE "ПарамЗащит2" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Обозначение" VARCHAR(255),
  "Название"    VARCHAR(255),
  "Мин_знач"    DOUBLE,
  "Макс_знач"   DOUBLE,
  "Описание"    VARCHAR(255),
  "Формула"     VARCHAR(255),
  "Отображение" BIT,
  "Подключение" BIT,
  "Включение"   DOUBLE,
  "Выключение"  DOUBLE,
  "Защита"      BIT
);

CREATE TABLE "КоэфВУ" (
  "Ключ"                       INTEGER PRIMARY KEY AUTOINCREMENT,
  "Коэффициент тока"           DOUBLE,
  "Коэффициент напряжения"     DOUBLE,
  "Коэффициент потенциала"     DOUBLE,
  "Максимально допустимый ток" DOUBLE,
  "Датчик 1 (KKM)"             DOUBLE,
  "Датчик 2 (выпрямитель)"     DOUBLE,
  "Датчик 3"                   DOUBLE,
  "Датчик 4"                   DOUBLE
);

-- Complete stored settings per station type ("Typ") and synchronisation mode ("FlMdSynhr").
CREATE TABLE "Прототипы" (
  "Ключ"       INTEGER PRIMARY KEY AUTOINCREMENT,
  "Typ"        VARCHAR(40),
  "TypM1"      VARCHAR(255),
  "TypM2"      VARCHAR(255),
  "FlCorAddI"  DOUBLE,
  "FlCorMulI"  DOUBLE,
  "FlCorAddU"  DOUBLE,
  "FlCorMulU"  DOUBLE,
  "FlCorMulP"  DOUBLE,
  "FlCorAddT"  DOUBLE,
  "FlCorMulT"  DOUBLE,
  "KI"         DOUBLE,
  "KU"         DOUBLE,
  "KP"         DOUBLE,
  "MaxI"       DOUBLE,
  "FlCfExWt"   DOUBLE,
  "FlBrkUon"   DOUBLE,
  "FlBrkUoff"  DOUBLE,
  "FlBrkIoff"  DOUBLE,
  "FlBrkULm"   DOUBLE,
  "FlBrkICh"   DOUBLE,
  "FlBrkPI"    DOUBLE,
  "FlBrkPU"    DOUBLE,
  "FlBrkPSI"   DOUBLE,
  "FlCntPr"    DOUBLE,
  "FlPrToff"   DOUBLE,
  "FlPrTon"    DOUBLE,
  "FlPrT1off"  DOUBLE,
  "FlPrT1on"   DOUBLE,
  "FlPrT2off"  DOUBLE,
  "FlPrT2on"   DOUBLE,
  "FlPrT3off"  DOUBLE,
  "FlPrT3on"   DOUBLE,
  "FlPrT4off"  DOUBLE,
  "FlPrT4on"   DOUBLE,
  "FlMaxPWM"   DOUBLE,
  "FlMaxSetI"  DOUBLE,
  "FlCfRIPr"   DOUBLE,
  "FlCfRIIn"   DOUBLE,
  "FlMaxErrI"  DOUBLE,
  "FlCfRUIn"   DOUBLE,
  "FlMaxErrU"  DOUBLE,
  "FlCfRPIn"   DOUBLE,
  "FlMaxErrP"  DOUBLE,
  "FlCfFIIn"   DOUBLE,
  "FlCfAddIn"  DOUBLE,
  "FLTmOnDs"   DOUBLE,
  "FLTmOfDs"   DOUBLE,
  "FLTmScan"   DOUBLE,
  "FlMdSynhr"  DOUBLE,
  "D1"         DOUBLE,
  "D2"         DOUBLE,
  "D3"         DOUBLE,
  "D4"         DOUBLE,
  "NumM"       INTEGER,
  "IP"         VARCHAR(10),
  "IPM1"       VARCHAR(10),
  "IPM2"       VARCHAR(10),
  "Описание"   VARCHAR(255),
  "Информация" VARCHAR(255),
  "DT"         DATETIME,
  "DTM1"       DATETIME,
  "DTM2"       DATETIME,
  "Num"        INTEGER,
  "NumM1"      INTEGER,
  "NumM2"      INTEGER,
  "EnD"        BIT,
  "EnZ"        BIT,
  "EnD1"       BIT,
  "EnZ1"       BIT,
  "EnD2"       BIT,
  "EnZ2"       BIT,
  "EnD3"       BIT,
  "EnZ3"       BIT,
  "EnD4"       BIT,
  "EnZ4"       BIT,
  "Order"      INTEGER,
  "Kod"        INTEGER,
  "Kod1"       INTEGER,
  "Kod2"       INTEGER
);

-- Temperature channels of the station: sensor type, divider resistor and channel number.
CREATE TABLE "ПарамДат" (
  "Ключ"   INTEGER PRIMARY KEY AUTOINCREMENT,
  "Имя"    VARCHAR(25),
  "Тип"    VARCHAR(25),
  "Сопр"   INTEGER,
  "Датчик" INTEGER
);

-- Characteristic points of the sensor types: resistance at a temperature, and its ADC code.
CREATE TABLE "Датчик" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Температура" DOUBLE,
  "Rt, Ом"      DOUBLE,
  "Код АЦП"     DOUBLE,
  "Тип"         VARCHAR(25)
);

-- Per-channel ADC code tables: the byte stored for each of the 1024 codes.
CREATE TABLE "КодДатТемп" (
  "Ключ"        INTEGER PRIMARY KEY AUTOINCREMENT,
  "Код"         INTEGER,
  "Температура" DOUBLE,
  "Датчик"      INTEGER,
  "Flash"       INTEGER
);
