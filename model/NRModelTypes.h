#pragma once
// Enumerations that the model shares with the engines, the type maps and the program.
// Their numbers are stored in session files and settings: they never change.

#include <cstdint>

// Database kinds.
enum DBTypes : int {
  dbMySQL = 1,
  dbAccess = 2,
  dbMySQLDump = 3,
  dbMySQLPHP = 4,
  dbPostgreSQL = 5,
  dbPostgreSQLDump = 6,
  dbPostgreSQLPHP = 7,
  dbMSSQL = 8,
  dbMSSQLDump = 9,
  dbFoxPro = 10,
  dbFoxProDump = 11,
  dbExcel = 12,
  dbSQLite = 13,
  dbFirebird = 14,
  dbFirebirdDump = 15,
  dbOracle = 16,
  dbOracleDump = 17,
  dbDB2 = 18,
  dbDB2Dump = 19,
  dbMSSQLAzure = 20,
  dbInterbase = 21,
  dbMSSQLOdbc = 23,
};

// Value class of a column type or of a value.
enum DataTypes : std::int32_t {
  dtNone = 0,
  dtBinary = 1,    // binary data and large objects
  dtText = 2,      // text, and every type an engine does not classify
  dtNumber = 3,
  dtBoolean = 4,
  dtDateTime = 5,
};

// Correctness code of a schema object: 0 correct, 1-100 errors, 101 and up warnings.
enum NRTypeErrors : std::int32_t {
  nrteCorrect = 0,
  nrteRequiredMissing = 1,
  nrteGarbageInName = 3,
  nrteIndexFieldNotSelected = 4,
  nrteForeignKeyFieldNotSelected = 5,
  nrteForeignKeyCycle = 6,
  nrteNameTooLong = 7,
  nrteError8 = 8,
  nrteError9 = 9,
  nrteError12 = 12,
  nrteError50 = 50,
  nrteError51 = 51,
  nrteForeignKeyTypesDiffer = 52,
  nrteLargeObjectInIndex = 53,
  nrteRelationLengthDiffers = 54,
  nrteTwoKeysOnOneField = 55,
  nrteIndexNameReserved = 56,
  nrteNoIndexOnReferencedField = 57,
  nrteReferencedFieldNotUnique = 58,
  nrteError59 = 59,
  nrteSeveralIdentityFields = 60,
  nrteCascadePathsOrCycles = 61,
  nrteUnsupportedDataType = 62,
  nrteIndexFieldNullable = 63,
  nrteWarningFirst = 101,
  nrteWarning101 = 101,
  nrteWarning102 = 102,
  nrteIdentityNotIndexed = 103,
  nrteWarning104 = 104,
  nrteWarning105 = 105,
  nrteWarning106 = 106,
  nrteTypeNarrower = 107,
  nrteIdentityLost = 108,
  nrteWarning109 = 109,
  nrteDefaultTooLong = 111,
  nrteOtherValueClass = 112,
  nrteOtherValueClassIdentityLost = 113,
  nrteOtherValueClassShorter = 114,
  nrteRequiredFieldNotSelected = 115,
  nrteWarning116 = 116,
  nrteNoClusteredIndex = 117,
};

// Referential action of a foreign key on update and on delete.
enum ForeignActions : std::int32_t {
  faNoAction = 0,
  faRestrict = 1,
  faCascade = 2,
  faSetNull = 3,
  faSetDefault = 4,
};

// Comparison of a row-filter condition: "=", "<>", "<", "<=", ">", ">=".
enum FilterConditions : std::int32_t {
  fcEqual = 0,
  fcNotEqual = 1,
  fcLess = 2,
  fcLessOrEqual = 3,
  fcGreater = 4,
  fcGreaterOrEqual = 5,
};

// How a condition joins the conditions before it.
enum FilterJoins : std::int32_t {
  fjAnd = 0,
  fjOr = 1,
};

// Encoding of the bytes of a typed value.
enum TextEncodings : int {
  teUTF8 = 1,
  teANSI = 2,
  teISO8859_2 = 3,
  teISO8859_9 = 4,
  teISO8859_13 = 5,
  teARMSCII8 = 6,
  teASCII = 7,
  teCP1250 = 8,
  teCP1251 = 9,
  teCP1256 = 10,
  teCP1257 = 11,
  teCP850 = 12,
  teCP852 = 13,
  teCP866 = 14,
  teDEC8 = 15,
  teGEOSTD8 = 16,
  teGreek = 17,
  teHebrew = 18,
  teHPRoman8 = 19,
  teKeybcs2 = 20,
  teKOI8R = 21,
  teKOI8U = 22,
  teMacCE = 23,
  teMacRoman = 24,
  teSWE7 = 25,
  teTIS620 = 26,
  teUTF16 = 1000,
};
