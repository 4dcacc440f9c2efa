// Texts of the monitoring cycle and the setpoint editor: status-bar panel texts and the boxes
// they show. Each text is defined here once; the cycle and the setpoint handlers format them.
#pragma once

// Panel 4: "Цикл: " followed by the cycle count.
constexpr const char* SCycleCounter = "Цикл: ";
// Tick 1's protections/temperature block read: panel 3 on a failed read, panel 4 on a bad checksum.
constexpr const char* SFlashReadError = "Ошибка чтения FLASH памяти!";
constexpr const char* SBlockChecksumError = "Ошибка контрольной суммы блока ТУ!";
// Panel 1: the setpoint block could not be read.
constexpr const char* SEepromReadError = "Ошибка чтения EEPROM";
// Panel 2: a RAM area could not be read.
constexpr const char* SLinkLost = "  Нарушена связь с устройством";
// Panel 2: the station's meter constant is 0, so energy and power cannot be computed.
constexpr const char* SMeterConstantZero = "  Коэффициент счетчика эл. энергии = 0";
// Panel 2: a synchronisation mode other than single, leading or led; shown decoded as single.
constexpr const char* SUnknownSyncMode = "  Неизвестный режим синхронизации: %d";
// A fault flag that is set.
constexpr const char* SFlagSet = "X";

// Setpoint editing.
constexpr const char* SEditingMode = "  Режим редактирования параметров отмеченных желтым цветом";
constexpr const char* SMonitoringStopped = "  Мониторинг остановлен";
constexpr const char* SEepromWriteError = "  Ошибка записи EEPROM";
// A setpoint its 16-bit code cannot hold: the setpoint's name, the value, the lowest and highest
// value the code holds.
constexpr const char* SSetpointOutOfRange =
    "Значение уставки \"%s\" (%s) вне допустимого диапазона от %s до %s. Исправьте значение.";
// A scale factor of 0 leaves no code for the setpoint: the setpoint's name.
constexpr const char* SSetpointZeroFactor =
    "Коэффициент пересчета уставки \"%s\" равен нулю: запись уставок невозможна.";
// The emergency stop did not reach the station.
constexpr const char* SEmergencyStopFailed =
    "АВАРИЙНЫЙ СТОП не выполнен: ошибка записи EEPROM! Станция продолжает работу.";
// The database refused the marks of the sensor codes read on the second tick: the database's own
// reason follows (it names the file or the table). Polling goes on.
constexpr const char* SCodeMarksNotWritten =
    "Опрос станции продолжается, но отметки расхождений кодов датчика температуры 1 со станцией не "
    "записаны в таблицу \"КодДатТемп\" базы данных: %s";
// An unexpected error inside a tick: polling stops; the error's own text follows.
constexpr const char* SCycleStopped = "Ошибка в цикле мониторинга, опрос остановлен: %s";

// A grid of the main window without the column the cycle fills: %1 the grid, %2 the field.
constexpr const char* SNoColumnForField = "%1: no column shows the field %2";

// Setpoint names in the refusal boxes.
constexpr const char* SSetpointCurrent = "Ток";
constexpr const char* SSetpointVoltage = "Напряжение";
constexpr const char* SSetpointPotential = "Потенциал";
