/*
 * Names the integer constants that the ADO classes take and return. Each enum has a 32-bit base,
 * so its values pass unchanged through the std::int32_t arguments and fields of connections,
 * commands and parameters. The enums are unscoped: a name such as adUseClient turns into an
 * integer without a cast, while the way back needs a static_cast, as in Parameter::PutType.
 */
#pragma once
// The ADO enumeration values the system uses, with ADO's own names and numbers.

#include <cstdint>

namespace ado {

enum CursorLocationEnum : std::int32_t { adUseNone = 1, adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum : std::int32_t { adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum : std::int32_t { adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum CommandTypeEnum : std::int32_t { adCmdUnspecified = -1, adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4, adCmdUnknown = 8 };
// adExecuteNoRecords is a single bit, to be combined with a command type and tested with &:
// adCmdText | adExecuteNoRecords is 129, and 129 & 128 is nonzero.
enum ExecuteOptionEnum : std::int32_t { adOptionUnspecified = -1, adExecuteNoRecords = 128 };
enum ConnectOptionEnum : std::int32_t { adConnectUnspecified = -1 };
enum ObjectStateEnum : std::int32_t { adStateClosed = 0, adStateOpen = 1 };
enum SchemaEnum : std::int32_t { adSchemaTables = 20 };
enum AffectEnum : std::int32_t { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum FilterGroupEnum : std::int32_t { adFilterNone = 0 };
enum ParameterDirectionEnum : std::int32_t { adParamUnknown = 0, adParamInput = 1, adParamOutput = 2, adParamInputOutput = 3, adParamReturnValue = 4 };

enum DataTypeEnum : std::int32_t {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6, adDate = 7, adBSTR = 8,
  adError = 10, adBoolean = 11, adVariant = 12, adDecimal = 14, adTinyInt = 16, adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18, adUnsignedInt = 19, adBigInt = 20, adUnsignedBigInt = 21, adGUID = 72, adBinary = 128,
  adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133, adDBTime = 134, adDBTimeStamp = 135,
  adVarChar = 200, adLongVarChar = 201, adVarWChar = 202, adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205
};

}  // namespace ado
