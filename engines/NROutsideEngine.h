/*
 * Gives callers a common way to step through the rows of a free query and to write queries and
 * functions, whatever engine is behind them. The classes hold no data, and everything except the
 * destructors is left to the engine.
 */
#pragma once
// Interfaces that only the outside engines implement (views, functions, free queries).

#include <cstdint>

#include "engines/NREngineTypes.h"

class CNRDatabaseConnection;

class CNRRecordsetQuery {
 public:
  virtual ~CNRRecordsetQuery() {}
  virtual std::int32_t GetRecordCount() = 0;
  virtual int GetFieldCount() = 0;
  // Values are reached by column position only, and there is no setter, so rows can be read but
  // not edited here.
  virtual CNRVariant* GetFieldValue(int position) = 0;
  virtual int MoveOffset(std::int32_t offset) = 0;
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveFirst() = 0;
  virtual int GetEOF() = 0;
  virtual CNRDatabaseConnection* GetDatabaseConnection() = 0;
};

class CNRQuery {
 public:
  virtual ~CNRQuery() {}
  virtual CNRQueryInfo* GetQueryInfo() = 0;
  virtual void Write() = 0;
  // The connection arrives through a setter, so it can be supplied after construction.
  virtual void SetDBConnection(CNRDatabaseConnection* connection) = 0;
};

class CNRFunction {
 public:
  virtual ~CNRFunction() {}
  virtual void Write() = 0;
  virtual void SetDBConnection(CNRDatabaseConnection* connection) = 0;
};
