// Texts of the settings and service windows: status panel texts, completion texts, captions
// and the fixed texts they put into their tables. Each text is defined here once.
#pragma once

#include "app/MonitorConsts.h"
#include "system/String.h"

// Status panels. The read-failure and checksum texts are the monitoring cycle's
// (SFlashReadError, SBlockChecksumError in MonitorConsts.h): the windows show the same texts.
inline const String SEraseFlashError = QStringLiteral("Ошибка стирания FLASH!");
inline const String SWriteFlashError = QStringLiteral("Ошибка записи FLASH памяти!");

// Box captions of the settings window.
inline const String SCapMessage = QStringLiteral("Сообщение");

// Completion texts of the settings window's writes: each is shown only when the block was
// written and read back without a failure.
inline const String SWriteKorIzmDone = QStringLiteral("Запись и чтение ТУ коррекции изм. окончены!");
inline const String SWriteKorIzm2Done = QStringLiteral("Запись и чтение зав. ТУ коррекции изм. окончены!");
inline const String SWriteParZDone = QStringLiteral("Запись и чтение ТУ пар. защит окончены!");
inline const String SWriteParTDone = QStringLiteral("Запись и чтение ТУ дат. температур окончены!");
inline const String SWriteParRegDone = QStringLiteral("Запись и чтение ТУ регуляторов окончены!");
inline const String SWritePrrDone = QStringLiteral("Запись и чтение ТУ пар. прер. режима окончены!");
inline const String SWriteCEEDone = QStringLiteral("Запись и чтение ТУ счетчика эл. энергии окончены!");
inline const String SWriteRegSDone = QStringLiteral("Запись и чтение ТУ режима синхр. окончены!");
inline const String SWriteKfVUDone = QStringLiteral("Запись и чтение коэфф. ВУ окончены!");
inline const String SWriteInfoDone = QStringLiteral("Запись и чтение инф. о станции окончены!");
inline const String SWriteUserTextDone = QStringLiteral("Запись инф. пользователя окончена!");
inline const String SWriteTerminalTextDone = QStringLiteral("Запись и чтение инф. терминала окончены!");
inline const String SWriteAllDone = QStringLiteral("Запись FLASH окончена!");

// What a write that did not succeed names in panel 4: "<block>: <what failed>".
inline const String SWriteBlockFailed = QStringLiteral("Запись %1 не выполнена: %2");
inline const String SFailedErase = QStringLiteral("ошибка стирания FLASH!");
inline const String SFailedWrite = QStringLiteral("ошибка записи FLASH памяти!");
inline const String SFailedReadBack = QStringLiteral("ошибка чтения FLASH памяти при проверке!");
inline const String SFailedChecksum = QStringLiteral("блок ТУ поврежден (ошибка контрольной суммы)!");
inline const String SFailedRefused = QStringLiteral("недопустимое значение параметра!");
// The blocks as the failure texts name them.
inline const String SBlockKorIzm = QStringLiteral("ТУ коррекции изм.");
inline const String SBlockKorIzm2 = QStringLiteral("зав. ТУ коррекции изм.");
inline const String SBlockParZ = QStringLiteral("ТУ пар. защит");
inline const String SBlockParT = QStringLiteral("ТУ дат. температур");
inline const String SBlockParZT = QStringLiteral("ТУ пар. защит и дат. температур");
inline const String SBlockParReg = QStringLiteral("ТУ регуляторов");
inline const String SBlockPrr = QStringLiteral("ТУ пар. прер. режима");
inline const String SBlockCEE = QStringLiteral("ТУ счетчика эл. энергии");
inline const String SBlockRegS = QStringLiteral("ТУ режима синхр.");
inline const String SBlockUserText = QStringLiteral("инф. пользователя");
// The write of every working block when one or more of them failed: the list of blocks.
inline const String SWriteAllFailed = QStringLiteral("Запись FLASH окончена с ошибками! Не записаны: %1.");

// A value its block cannot hold, or an empty cell: the write is refused before anything is
// erased. %1 the parameter, %2 the value, %3 and %4 the limits.
inline const String SValueOutOfRange =
    QStringLiteral("Значение %2 параметра \"%1\" не помещается в блок ТУ (допустимо от %3 до %4). Блок не записан.");
inline const String SValueEmpty = QStringLiteral("Не задано значение параметра \"%1\". Блок не записан.");
inline const String SScaleFactorZero =
    QStringLiteral("Параметр \"%1\" не может быть записан: коэффициент пересчета станции равен 0. Блок не записан.");
inline const String SSyncModeNotChosen = QStringLiteral("Не выбран режим синхронизации. Блок не записан.");
// A temperature sensor's parameter: "<sensor>, <heading>" ("Датчик 1, Вкл.").
inline const String SSensorParameter = QStringLiteral("%1, %2");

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

// The factory settings of a new station when one or more of its writes failed: the blocks.
inline const String SFactoryWriteFailed = QStringLiteral("Запись заводских ТУ не окончена! Не записаны: %1.");
inline const String SFactoryWriteDone = QStringLiteral("Запись заводских ТУ окончена!");
inline const String SPrototypeSaved = QStringLiteral("Запись прототипа в БД окончена!");
// The factory, identity and text blocks as the failure texts name them.
inline const String SBlockKfVU = QStringLiteral("коэфф. ВУ");
inline const String SBlockInfo = QStringLiteral("инф. о станции");
inline const String SBlockTerminalText = QStringLiteral("инф. терминала");
// Tables with an empty cell are not saved as a prototype: the parameter.
inline const String SPrototypeValueEmpty = QStringLiteral("Не задано значение параметра \"%1\". Прототип не записан!");
// A prototype row lacking values: the type, then the columns.
inline const String SPrototypeIncomplete =
    QStringLiteral("В прототипе \"%1\" нет значений: %2. Прототип не загружен!");

// Boxes of the settings window.
inline const String SCapWarning = QStringLiteral("Предупреждение");
inline const String SAskChangeSettings = QStringLiteral("Вы действительно хотите изменить действующие ТУ?");
inline const String SAskChangePrototype = QStringLiteral("Вы действительно хотите изменить прототип ТУ?");
inline const String SNoSuchStationType = QStringLiteral("Такого типа станции нет в перечне! Выберите тип из перечня!");

// Text templates: the user text's lines (the 5th and 7th followed by dates) and the terminal
// text's lines of 20 characters (the 3rd to 5th followed by the station's values).
inline const String SUserTemplate1 = QStringLiteral("Информация          ");
inline const String SUserTemplate2 = QStringLiteral("       пользователя:");
inline const String SUserTemplate3 = QStringLiteral("Производитель:      ");
inline const String SUserTemplate4 = QStringLiteral("        ООО НПП ВЕЛК");
inline const String SUserTemplate5 = QStringLiteral("Дата изг. ");
inline const String SUserTemplate6 = QStringLiteral("Дата программирова- ");
inline const String SUserTemplate7 = QStringLiteral("ния: ");
inline const String STerminalDrainage = QStringLiteral("СУДЗ типа ВЕРНОК:   ");
inline const String STerminalCathodic = QStringLiteral("СКЗ типа ВЕРНОК:    ");
inline const String STerminalSerial = QStringLiteral("Зав. № ");
inline const String STerminalDate = QStringLiteral("Дата изг. ");
inline const String STerminalHousing = QStringLiteral("Тип корпуса: ");
inline const String STerminalMaker = QStringLiteral("ООО НПП ВЕЛК");
inline const String STerminalContact = QStringLiteral("тел. см. в паспорте");
// The fourth letter of a drainage station's designation.
inline const QChar kDrainageMark = QChar(0x0414);  // "Д"

// Status panel 0 of the temperature-sensor window: "<count> ошибок!".
inline const String SCodeDifferences = QStringLiteral("%1 ошибок!");

// A value the settings window needs and the reference database left empty: %1 its table, %2 the
// row's designation, %3 the column. Nothing is written from it.
inline const String SReferenceValueMissing = QStringLiteral(
    "BD.mdb: нет значения в таблице \"%1\", строка %2, поле \"%3\". Блок не записан: задайте значение в окне.");
// Follows the first of several values the reference database did not give: how many more.
inline const String SMoreMissingValues = QStringLiteral(" (и ещё %1, см. подсказку)");
inline const String SReferenceSensorTable = QStringLiteral("ПарамЗащит2");
inline const String SReferenceConnected = QStringLiteral("Подключение");
inline const String SReferenceProtection = QStringLiteral("Защита");

// A code-table row of the database whose temperature no byte holds: its code, channel and the
// value; the count of further such rows follows.
inline const String SBadCodeTableValue = QStringLiteral(
    "BD.mdb: таблица \"КодДатТемп\", строка с кодом %1 датчика %2: значение \"Температура\" %3 не является "
    "кодом 0..255. Строка считается отличающейся от FLASH.");
inline const String SBadCodeTableValuesMore = QStringLiteral(" Таких строк ещё %1.");
// An empty database value as a message names it.
inline const String SEmptyValue = QStringLiteral("(пусто)");

// Boxes of the temperature-sensor window: a code table that is not written, or not computed.
inline const String SCodeTableIncomplete =
    QStringLiteral("Таблица кодов датчика %1 рассчитана не полностью (%2 из 1024 кодов). Запись не выполнена.");
inline const String SCodeByteOutOfRange =
    QStringLiteral("Таблица кодов датчика %1: адрес %2 содержит код %3 вне диапазона 0..255. Запись не выполнена.");
inline const String SPointTemperatureOutOfRange =
    QStringLiteral("Температура %1 °C датчика \"%2\" вне диапазона -55..199 °C. Коды не рассчитаны.");
inline const String SNoDividerResistor =
    QStringLiteral("Не задано сопротивление делителя датчика %1. Коды АЦП не рассчитаны.");

// The restore window. A restore that left blocks damaged, or a code-table write that failed,
// names the blocks, one block caption a line.
inline const String SRestoreDone = QStringLiteral("Восстановление поврежденных блоков ТУ окончено!");
inline const String SRestoreIncomplete =
    QStringLiteral("Восстановление поврежденных блоков ТУ не выполнено. Остались поврежденными:\n%1");
// Added to SRestoreIncomplete when blocks of the factory side were left for full access.
inline const String SRestoreNeedsFullAccess =
    QStringLiteral("\nЗаводские блоки и информация о станции восстанавливаются только при полном доступе.");
inline const String SRestoreNoPrototype =
    QStringLiteral("Прототип ТУ не загружен: восстановление поврежденных блоков ТУ не выполнено.");
inline const String SSensorCodesNotWritten =
    QStringLiteral("Заводские коды датчиков температуры не записаны:\n%1");
// The identity blocks are rewritten only with numbers and dates the user confirms: the unit
// lines (SConfirmIdentityUnit) follow the first line.
inline const String SConfirmIdentity =
    QStringLiteral("Информация о станции и модулях будет записана с такими номерами и датами:\n%1\nЗаписать?");
inline const String SConfirmIdentityUnit = QStringLiteral("%1: № %2, дата изг. %3");
inline const String SNoSerialNumber = QStringLiteral("не задан");
inline const String SNoMadeDate = QStringLiteral("не задана");

// The station-information window.
inline const String SEnterStationNumber = QStringLiteral("Введите номер станции!");
inline const String SEnterStationDate = QStringLiteral("Введите дату изг. станции!");
// A serial number the 8 characters of its block cannot hold: the number's label.
inline const String SSerialNumberTooLong = QStringLiteral("%1: номер должен быть целым от 0 до 99999999!");
inline const String SStationNumberLabel = QStringLiteral("№ станции");
inline const String SModule1NumberLabel = QStringLiteral("№ модуля 1");
inline const String SModule2NumberLabel = QStringLiteral("№ модуля 2");
// The new station's write: done, or what failed (damaged blocks and the settings window's
// erase and write failures, one a line).
inline const String SStationWriteDone = QStringLiteral("Запись ТУ окончена!");
inline const String SStationWriteIncomplete = QStringLiteral("Запись ТУ выполнена не полностью. Ошибки:\n%1");
// A factory write refused before anything was erased (its own box named the value).
inline const String SFactoryNotWritten = QStringLiteral("Заводские ТУ не записаны.");
inline const String SStationWriteNoPrototype = QStringLiteral("Прототип ТУ не загружен: запись ТУ не выполнена.");
inline const String SPrototypeEntryDone = QStringLiteral("Ввод прототипов ТУ окончен!");
