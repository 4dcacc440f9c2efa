// Texts of the settings and service windows: status panel texts, completion texts, captions
// and the fixed texts they put into their tables. Each text is defined here once.
#pragma once

#include "app/MonitorConsts.h"
#include "system/String.h"

// Status panels. The read-failure and checksum texts are the monitoring cycle's
// (SFlashReadError, SBlockChecksumError in MonitorConsts.h): the windows show the same texts.
inline const String SEraseFlashError = QStringLiteral("Ошибка стирания FLASH!");
inline const String SWriteFlashError = QStringLiteral("Ошибка записи FLASH памяти!");

// Completion texts of the settings window's reads.
inline const String SReadKorIzmDone = QStringLiteral("Чтение ТУ коррекции изм. окончено!");
inline const String SReadKorIzm2Done = QStringLiteral("Чтение зав. ТУ коррекции изм. окончено!");
inline const String SReadParZTDone = QStringLiteral("Чтение ТУ дат. температур окончено!");
inline const String SReadParRegDone = QStringLiteral("Чтение ТУ регуляторов окончено!");
inline const String SReadPrrDone = QStringLiteral("Чтение ТУ пар. прер. режима окончено!");
inline const String SReadCEEDone = QStringLiteral("Чтение ТУ счетчика эл. энергии окончено!");
inline const String SReadRegSDone = QStringLiteral("Чтение ТУ режима синхр. окончено!");
inline const String SReadKfVUDone = QStringLiteral("Чтение коэфф. ВУ окончено!");
inline const String SReadInfoDone = QStringLiteral("Чтение инф. о станции окончено!");
inline const String SReadUserTextDone = QStringLiteral("Чтение инф. пользователя окончено!");
inline const String SReadTerminalTextDone = QStringLiteral("Чтение инф. терминала окончено!");
// Two blanks after the first word, as the window has always shown it.
inline const String SReadAllDone = QStringLiteral("Чтение  FLASH окончено!");

// Headings and defaults of the station and module information table.
inline const String SInfoColStation = QStringLiteral("Станция");
inline const String SInfoColModule1 = QStringLiteral("Модуль 1");
inline const String SInfoColModule2 = QStringLiteral("Модуль 2");
inline const String SInfoColType = QStringLiteral("Тип");
inline const String SInfoColDate = QStringLiteral("Дата изгот.");
inline const String SInfoColNumber = QStringLiteral("№");
inline const String SInfoColModules = QStringLiteral("Кол. М");
inline const String SInfoColHousing = QStringLiteral("IP");
inline const String SInfoColCode = QStringLiteral("Код");
inline const String SInfoColHousingCode = QStringLiteral("КодК");
inline const String SDefaultStationType = QStringLiteral("ВРНК-1,2-48-У1");
inline const String SDefaultHousing = QStringLiteral("IP34");

// Status panel 0 of the temperature-sensor window: "<count> ошибок!".
inline const String SCodeDifferences = QStringLiteral("%1 ошибок!");

// Boxes of the temperature-sensor window: a code table that is not written, or not computed.
inline const String SCodeTableIncomplete =
    QStringLiteral("Таблица кодов датчика %1 рассчитана не полностью (%2 из 1024 кодов). Запись не выполнена.");
inline const String SCodeByteOutOfRange =
    QStringLiteral("Таблица кодов датчика %1: адрес %2 содержит код %3 вне диапазона 0..255. Запись не выполнена.");
inline const String SPointTemperatureOutOfRange =
    QStringLiteral("Температура %1 °C датчика \"%2\" вне диапазона -55..199 °C. Коды не рассчитаны.");
inline const String SNoDividerResistor =
    QStringLiteral("Не задано сопротивление делителя датчика %1. Коды АЦП не рассчитаны.");
