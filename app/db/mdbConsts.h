// The texts of the data module: its message boxes at start-up, the fixed texts it writes into the
// settings window's tables, and the lines of the data-link file it writes.
#pragma once

namespace MdbConsts {

// ---- message boxes (captioned SCapError; "Не могу создать файл" is the program's SCannotCreateFile) ----
// Followed by the full path of the missing database.
inline constexpr const char* SCannotFindFile = "Не могу найти файл: ";
// Written back to back with the path: "...файл." + path + ".  Устраните ..." (no blank after the
// first point, two after the second; the text reads so on purpose).
inline constexpr const char* SCannotRecreateFile = "Не могу создать файл.";
inline constexpr const char* SCannotRecreateFileTail = ".  Устраните причины мешающие его создать!";
// The data-link file was written afresh and still does not name the database: %1 the database path.
inline constexpr const char* SLinkCannotNameDatabase =
    "Файл Connect.udl не удается настроить на базу данных %1: путь к папке программы содержит "
    "точку с запятой или символы вне кодовой страницы 1251. Запустите программу из другой папки.";
// The form a table of the database is loaded into does not exist (%1 its name).
inline constexpr const char* STargetFormMissing = "Нет окна %1, в которое загружаются параметры из БД";
// A table (or the radio group) that the database's parameters are loaded into is missing: %1 the
// window, %2 the component.
inline constexpr const char* STargetComponentMissing =
    "В окне %1 нет компонента %2, в который загружаются параметры из БД";
// A value of the database that no field can take (not a number, infinite, or too large for an
// integer field) is skipped: %1 table, %2 designation, %3 column, %4 the value, %5 target field.
inline constexpr const char* SValueSkipped =
    "BD.mdb: значение %4 поля \"%3\" параметра %2 таблицы \"%1\" пропущено: поле %5 не может его принять";
// A value the settings window needs that the database does not give: %1 the table, %2 the row's
// designation, %3 the column (empty); or (%1, %2) no row of that designation at all.
inline constexpr const char* SReferenceValueEmpty = "BD.mdb: нет значения в таблице \"%1\", строка %2, поле \"%3\"";
inline constexpr const char* SReferenceRowMissing = "BD.mdb: в таблице \"%1\" нет строки %2";
// The start-up's box of the same: the head, then one line a table (%1) with its rows (%2, each
// "%1 (нет строки)" or "%1 (пусто: <columns>)", separated by "; ").
inline constexpr const char* SMissingValuesBox =
    "В BD.mdb нет значений, нужных окну конфигурации ТУ; эти параметры останутся пустыми:";
inline constexpr const char* SMissingValuesTable = "таблица \"%1\": %2";
inline constexpr const char* SMissingRowItem = "%1 (нет строки)";
inline constexpr const char* SEmptyColumnsItem = "%1 (пусто: %2)";

// ---- the data-link file and its scratch copy ----
inline constexpr const char* SLinkFileName = "Connect.udl";
inline constexpr const char* SScratchFileName = "Temp.txt";
inline constexpr const char* SDatabaseFileName = "BD.mdb";
inline constexpr const char* SLinkSection = "oledb";
inline constexpr const char* SLinkHeader = "[oledb]";
inline constexpr const char* SLinkComment = "; Everything after this line is an OLE DB initstring";
inline constexpr const char* SLinkProviderKey = "Provider";
inline constexpr const char* SLinkDataSourceKey = "Data Source";
inline constexpr const char* SLinkInitHead = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
// Follows the database path; Q marks where an empty quoted value ("") stands.
inline constexpr const char* SLinkInitTail =
    ";Mode=Share Deny None;Extended Properties=Q;Persist Security Info=False;"
    "Jet OLEDB:System database=Q;Jet OLEDB:Registry Path=Q;Jet OLEDB:Database Password=Q;"
    "Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;"
    "Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;"
    "Jet OLEDB:New Database Password=Q;Jet OLEDB:Create System Database=False;"
    "Jet OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;"
    "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False";

// ---- fixed texts of the settings window's tables ----
inline constexpr const char* SHeadingOn = "Вкл.";
inline constexpr const char* SHeadingOff = "Выкл.";
inline constexpr const char* SHeadingConnected = "Подкл.";
inline constexpr const char* SHeadingProtection = "Защита";
inline constexpr const char* SCoefficientCurrent = "Коэффициент тока";
inline constexpr const char* SCoefficientVoltage = "Коэффициент напряжения";
inline constexpr const char* SCoefficientPotential = "Коэффициент потенциала";
inline constexpr const char* SCoefficientMaxCurrent = "Максимальный ток";

// ---- the synchronisation modes as a prototype shows them ----
inline constexpr const char* SSyncLeading = "Ведущий";
inline constexpr const char* SSyncLed = "Ведомый";

}  // namespace MdbConsts
