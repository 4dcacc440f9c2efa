// The texts the data drivers raise: a record the provider no longer holds, a command that
// returns no dataset, a field list naming an unknown field (%1 the field, %2 the list), and a
// driver without connection or stored procedures.
#pragma once

namespace DataDriverEhConsts {
inline constexpr const char* SKeyNotFoundInProvider = "Key is not found in ProviderDataSet";
inline constexpr const char* SRecordNotFoundForUpdate =
    "The record to write is no longer in the provider (key changed or deleted by someone else)";
inline constexpr const char* SSelectCommandNoDataSet = "SelectCommand.Execute does not get DataSet";
inline constexpr const char* SNoFreshRecord = "There are no fresh record on server";
inline constexpr const char* SInvalidFieldNameInList = "Invalid field name \"%1\" in field list \"%2\"";
inline constexpr const char* SStoredProcNotSupported = "Stored procedures are not supported by the database";
inline constexpr const char* SNoConnection = "The data driver has no connection";
}  // namespace DataDriverEhConsts

