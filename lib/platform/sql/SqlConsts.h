// The texts of the database layer's own errors: why a database file cannot be used, or can only
// be read. Each names the file; the reasons are the last part of the message.
#pragma once

namespace SqlConsts {

// "<file>" cannot be opened: <reason>.
inline constexpr const char* SDatabaseFileError = "Файл базы данных \"%1\" не может быть открыт: %2";
// A change refused because the database is open for reading only: the file and why.
inline constexpr const char* SDatabaseReadOnly =
    "Файл базы данных \"%1\" открыт только для чтения (%2): изменение не сохранено";

// A change refused because the file was replaced (another file moved over it) or removed while the
// connection had it open: the file.
inline constexpr const char* SDatabaseReplaced =
    "Файл базы данных \"%1\" заменен или удален другой программой, пока эта программа работала с ним: "
    "изменение не сохранено. Перезапустите программу";
// A stored value its field cannot hold: the value, field, row (from 1), table and the type's range.
inline constexpr const char* SValueDoesNotFit =
    "Значение %1 поля \"%2\" в строке %3 таблицы \"%4\" не помещается в тип поля (%5)";
// A write undone because of what it stored: %1 the reason.
inline constexpr const char* SChangeNotSaved = "%1: изменение не сохранено";

// Misuse of a connection or dataset.
inline constexpr const char* SConnectionOpen = "Operation is not allowed when the object is open";
inline constexpr const char* SNoActiveTransaction = "No transaction is active";
inline constexpr const char* SMissingConnection = "Missing Connection or ConnectionString";
inline constexpr const char* SFilterNotSupported = "Filter expressions are not supported here; use OnFilterRecord";
inline constexpr const char* SMissingTableName = "Missing TableName property";
inline constexpr const char* SCommandTextEmpty = "CommandText is empty";
inline constexpr const char* SNoResultSet = "CommandText does not return a result set";
// %1 the SQL text.
inline constexpr const char* SNoStatement = "Command text does not return a statement: %1";
inline constexpr const char* SMissingDataSource = "Missing Data Source in the connection string";
inline constexpr const char* SRowNotLocated = "Row cannot be located for deletion. It may have been deleted by another user.";
// The Jet engine's text for a table the SQL names and the file lacks (two blanks after the first
// point, as that engine writes it); %1 the table.
inline constexpr const char* STableMissing =
    "The database engine cannot find the input table or query '%1'.  "
    "Make sure it exists and that its name is spelled correctly.";

// The SQL text a statement cannot be turned into SQLite's: %1 the SQL text.
inline constexpr const char* SUnterminatedString = "Unterminated string in SQL: %1";
inline constexpr const char* SUnterminatedName = "Unterminated [name] in SQL: %1";
inline constexpr const char* STopWithoutCount = "TOP without a row count in SQL: %1";

// A database file that cannot be created or opened: %1 the file, %2 SQLite's reason.
inline constexpr const char* SDatabaseExists = "Cannot create database \"%1\": the file exists";
inline constexpr const char* SCannotCreateDatabase = "Cannot create database \"%1\": %2";
inline constexpr const char* SReasonUnknownError = "unknown error";

// Reasons.
inline constexpr const char* SReasonMissing = "файл не найден";
inline constexpr const char* SReasonEmpty = "файл пуст";
inline constexpr const char* SReasonForeign = "файл не является базой данных SQLite или Jet";
inline constexpr const char* SReasonNoAccess = "нет доступа к файлу (%1)";
inline constexpr const char* SReasonSpecial = "это не обычный файл, а %1";
inline constexpr const char* SReasonFileReadOnly = "файл доступен только для чтения";
inline constexpr const char* SReasonFolderReadOnly = "папка \"%1\" доступна только для чтения";
inline constexpr const char* SReasonJetReadOnly =
    "файл Jet не преобразован в SQLite, потому что %1; файл оставлен без изменений";
// What SQLite answered, each by what it means; %1 SQLite's own text (with the system's reason
// where it gives one). Another program held its lock for longer than the connection waits:
inline constexpr const char* SReasonInUse = "файл занят другой программой (%1)";
// Only a damaged or cut file is called so.
inline constexpr const char* SReasonSQLiteDamaged = "файл SQLite поврежден или обрезан (%1)";
// A writer stopped half-way (a crash, a power cut) left its journal, and the file cannot be
// written to roll it back: %1 the journal, %2 why the file cannot be written.
inline constexpr const char* SReasonUnfinishedWrite =
    "незавершенную запись в файл нужно откатить по журналу \"%1\", а %2";
inline constexpr const char* SReasonCannotWrite = "файл нельзя записать";
// SQLite has to write the file or beside it even to read it: %1 why it cannot, %2 SQLite's text.
inline constexpr const char* SReasonReadOnlyRefused = "%1, а SQLite нужно писать в него или рядом с ним (%2)";
inline constexpr const char* SReasonMovedAway = "файл заменен или удален другой программой (%1)";
inline constexpr const char* SReasonCannotOpen = "SQLite не может открыть файл или его журнал (%1)";
inline constexpr const char* SReasonIoError = "ошибка ввода-вывода при работе с файлом (%1)";
inline constexpr const char* SReasonDiskFull = "на диске нет места (%1)";
inline constexpr const char* SReasonOutOfMemory = "не хватает памяти (%1)";
inline constexpr const char* SReasonSQLiteFailed = "SQLite не может работать с файлом (%1)";
// A file SQLite keeps beside the database that is no regular file: %1 its name, %2 what it is, in
// the words used for the program's other files.
inline constexpr const char* SReasonCompanionFile = "SQLite ведет рядом с ним файл \"%1\": %2";
inline constexpr const char* SReasonWalReadOnly =
    "файл SQLite в режиме WAL с незавершенным журналом \"%1\" нельзя прочитать: %2";
inline constexpr const char* SReasonKeepAside = "не могу отложить прежний файл \"%1\" в \"%2\": %3";

// Reasons met while converting a Jet file.
inline constexpr const char* SReasonTableUnreadable = "не читается таблица \"%1\"";
inline constexpr const char* SReasonTableFailed = "таблица \"%1\": %2";
inline constexpr const char* SReasonTableCut =
    "файл Jet обрезан или поврежден: в таблице \"%1\" прочитано строк %2 из %3";
inline constexpr const char* SReasonCatalogUnreadable =
    "не читается каталог таблиц файла Jet (файл поврежден или обрезан)";
inline constexpr const char* SReasonCatalogCut = "файл Jet обрезан или поврежден: в каталоге прочитано строк %1 из %2";
inline constexpr const char* SReasonJetUnreadable = "файл Jet не читается (поврежден или обрезан)";
inline constexpr const char* SReasonJetPages = "файл Jet обрезан (%1 байт - не целое число страниц по %2 байт)";
inline constexpr const char* SReasonCannotCreate = "не могу создать \"%1\": %2";
inline constexpr const char* SReasonConversionTimeout = "файл Jet поврежден: преобразование не закончилось за %1 с";
inline constexpr const char* SReasonConversionAborted = "файл Jet поврежден: его чтение прервано (%1)";
inline constexpr const char* SReasonInTheWay = "преобразованию мешает файл \"%1\"";
inline constexpr const char* SReasonCannotKeepOriginal = "не могу сохранить исходный файл как \"%1\": %2";
inline constexpr const char* SReasonCannotReplace = "не могу заменить его преобразованным файлом: %1";

}  // namespace SqlConsts
