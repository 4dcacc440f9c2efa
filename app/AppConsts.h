// The program's own texts: captions, prompts, box texts and status texts of its windows,
// in UTF-8 (turn them into String with Utf8). Each text is defined here once.
#pragma once

#include "system/String.h"

// One of the texts below as a String.
inline String Utf8(const char* text) { return String::fromUtf8(text); }

// Box captions.
constexpr const char* SCapError = "Ошибка";
// The port open that failed: %1 its step (1 to 3).
constexpr const char* SCapErrorStep = "Ошибка %1";

// The serial link's boxes while it opens the port.
constexpr const char* SCannotOpenPort = "Не могу открыть порт для связи!";
// Given text, lower-case and abbreviated, with CR LF at its end: %1 the system's error code.
constexpr const char* SPortConfigError = "ошибка уст. конф. порта %1\r\n";
constexpr const char* SCannotSetupBuffers = "Не могу установить буферы приема-передачи порта";
constexpr const char* SCannotSetTimeouts = "Не могу установить таймауты";
// Given text: "приема передачи" without the hyphen of the buffers text above.
constexpr const char* SCannotPurgeBuffers = "Не могу очистить буферы приема передачи порта";

// The serial link's status panels: panel 0 the request under way, panel 1 the request that failed
// (the two leading blanks are the given texts').
constexpr const char* SLinkReadRam = "  Чтение RAM";
constexpr const char* SLinkReadEeprom = "  Чтение EEPROM";
constexpr const char* SLinkWriteEeprom = "  Запись EEPROM";
constexpr const char* SLinkReadFlash = "  Чтение FLASH";
constexpr const char* SLinkWriteFlash = "  Запись FLASH";
constexpr const char* SLinkEraseFlash = "  Стирание FLASH";
constexpr const char* SLinkReadFailed = "  Ошибка чтения";
constexpr const char* SLinkEraseFailed = "  Ошибка стирания";
constexpr const char* SLinkWriteFailed = "  Ошибка записи";

// A form resource that lacks a component its window works with: %1 the form, %2 the component.
constexpr const char* SComponentMissing = "%1: component %2 missing from the form resource";
// The same when the window does not say which: %1 the form.
constexpr const char* SSomeComponentMissing = "%1: a component is missing from the form resource";

// Main window captions by access level.
constexpr const char* SMainCaptionViewOnly = "Мониторинг и конфигурирование станций типа 'ВЕРНОК' (только просмотр)";
constexpr const char* SMainCaptionLevel0 = "Мониторинг и конфигурирование станций типа 'ВЕРНОК' (полный доступ)";
// Two blanks before "станций" as the station's service staff know it; intended.
constexpr const char* SMainCaptionLevel1 = "Мониторинг и конфигурирование  станций типа 'ВЕРНОК'";
// Two blanks before "станций", none before the bracket; intended.
constexpr const char* SMainCaptionNoCode = "Мониторинг и конфигурирование  станций типа 'ВЕРНОК'(полный доступ)";

// Writes the access level does not allow (the view-only level: any write of the station's
// stored settings or of the database; the restricted level: the factory side).
constexpr const char* SViewOnlyWriteRefused =
    "Уровень доступа \"только просмотр\": запись и стирание FLASH памяти станции и запись в БД запрещены!";
constexpr const char* SFactoryWriteRefused =
    "Запись заводских установок, информации о станции, коэффициентов верхнего уровня, информации для "
    "терминала, кодов датчиков температур и прототипов ТУ разрешена только при полном доступе!";
// The link's status panel 1 when a FLASH erase or write reaches it at the view-only level.
constexpr const char* SLinkWriteNotAllowed = "  Запись запрещена";

// Start-up.
constexpr const char* SCannotCreateFile = "Не могу создать файл %1";
// A file of the folder that cannot be created: %1 its path, %2 why (what stands there instead, or
// the system's reason).
constexpr const char* SCannotCreateFileReason = "Не могу создать файл %1: %2";
// A settings file that exists and cannot be read: %1 the path, %2 the system's reason.
constexpr const char* SCannotReadFile = "Не могу прочитать файл %1: %2";
// %1 the path, %2 the system's reason (such as no space left on the disk).
constexpr const char* SCannotWriteFile = "Не могу записать файл %1: %2";
// %1 the path, %2 what it is instead (a FIFO would block the start-up for ever).
constexpr const char* SNotRegularFile = "Файл \"%1\" не может быть открыт: это не обычный файл, а %2";
// The configured port's entry of "SerialComm.txt" names no device: %1 that file, %2 the port.
constexpr const char* SEmptySerialCommEntry =
    "В файле %1 у порта %2 не указано устройство (пустая запись \"%2=\"), поэтому порт %2 из Config.txt "
    "не найден.";
// Follows that text only when the one other port serves the run: nothing is written then.
constexpr const char* SConfigLeftAsWritten = " Config.txt не изменен.";
constexpr const char* SNoComPorts = "В системе не зарегистрировано ни одного COM-порта для связи с устройством!";
constexpr const char* SAccessCaption = "Ввод пароля";
constexpr const char* SAccessPrompt = "Введите код уровня доступа";
constexpr const char* SNoUpperLevelCoefficients = "Не удалось считать коэффициенты верхнего уровня!";
constexpr const char* SNoSyncMode = "Не удалось считать режим синхронизации!";
constexpr const char* SNoMeterConstant = "Не удалось считать коэффициент счетчика эл.энергии!";

// Station description lines (each after a CR but the first).
constexpr const char* SInfoSerial = " Зав. №: ";
constexpr const char* SInfoMadeDate = " Дата выпуска: ";
constexpr const char* SInfoCaseType = " Тип корпуса: ";
constexpr const char* SInfoModules = " Число модулей: ";
constexpr const char* SInfoStationTypeCode = " Код типа станции: ";
constexpr const char* SInfoCaseCode = " Код корпуса: ";
