/*
 * Parses ALTER DATABASE and checks its syntax, but acts on only two options: ONLINE and OFFLINE
 * reach the session through SetOffline. RunAlterDatabase resolves the database name, then calls
 * ReadOption for each SET option in turn, passing the token index along and collecting the last
 * requested state. The state is applied at the very end, once the whole statement has been read
 * and the database is known to exist. Accepted options other than these two have no effect here,
 * and forms that are not supported raise an error.
 */
#include "standins/mssql/store/MsAlterDatabase.h"

#include <algorithm>
#include <initializer_list>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

// Matches keywords only. A token of kind Ident is refused even when its text fits, so a name
// spelled like a keyword is not mistaken for one.
bool OneOf(const MsToken& t, std::initializer_list<std::u16string_view> words) {
  if (!t.IsName() || t.kind == MsToken::Kind::Ident) return false;
  for (auto w : words)
    if (t.Is(w)) return true;
  return false;
}

// The position may lie past the end, so callers can pass the index where a word was expected:
// "ALTER DATABASE" alone reports index 2 and names DATABASE. The token list must not be empty.
[[noreturn]] void SyntaxError(const Tokens& t, std::size_t at) {
  // At the end of the statement the server names its last word.
  throw MsStoreError(nr::Format(u"Incorrect syntax near '%s'.", t[std::min(at, t.size() - 1)].text), 102);
}

// Reads one SET option from t[i]; returns the index past it. `state` gets ONLINE or OFFLINE.
std::size_t ReadOption(const Tokens& t, std::size_t i, std::u16string& state) {
  // The caller makes sure that i is inside the statement. With several state options the last one
  // wins.
  const MsToken& option = t[i];
  std::size_t k = i + 1;
  const auto skipEquals = [&] {
    if (k < t.size() && t[k].Is(u"=")) ++k;
  };
  // The equals sign is optional, so "RECOVERY = FULL" and "RECOVERY FULL" both pass. On return k
  // is past the value.
  const auto expect = [&](std::initializer_list<std::u16string_view> values) {
    skipEquals();
    if (k >= t.size() || !OneOf(t[k], values)) SyntaxError(t, k);
    ++k;
  };
  // Options without a value. The user access options (SINGLE_USER ...) limit who may connect to
  // a full server; an embedded one serves its own process only.
  if (OneOf(option, {u"ONLINE", u"OFFLINE"})) {
    // Stored in upper case because RunAlterDatabase compares it with OFFLINE exactly.
    state = nr::ToUpper(option.text);
    return k;
  }
  if (OneOf(option, {u"SINGLE_USER", u"RESTRICTED_USER", u"MULTI_USER", u"READ_WRITE", u"ENABLE_BROKER",
                     u"DISABLE_BROKER", u"NEW_BROKER", u"ERROR_BROKER_CONVERSATIONS"}))
    return k;
  // These would change what the database allows, so they are refused instead of being accepted
  // without effect.
  if (OneOf(option, {u"READ_ONLY", u"EMERGENCY"}))
    throw MsStoreError(nr::Format(u"ALTER DATABASE SET %s is not supported by this server: its databases are always "
                                  u"online and writable unless set OFFLINE.",
                                  nr::ToUpper(option.text)),
                       50045);
  if (OneOf(option, {u"AUTO_CLOSE", u"AUTO_SHRINK", u"AUTO_UPDATE_STATISTICS", u"AUTO_UPDATE_STATISTICS_ASYNC",
                     u"CURSOR_CLOSE_ON_COMMIT", u"ANSI_NULL_DEFAULT", u"ANSI_NULLS", u"ANSI_PADDING", u"ANSI_WARNINGS",
                     u"ARITHABORT", u"CONCAT_NULL_YIELDS_NULL", u"NUMERIC_ROUNDABORT", u"QUOTED_IDENTIFIER",
                     u"RECURSIVE_TRIGGERS", u"TORN_PAGE_DETECTION", u"DB_CHAINING", u"TRUSTWORTHY",
                     u"DATE_CORRELATION_OPTIMIZATION", u"ALLOW_SNAPSHOT_ISOLATION", u"READ_COMMITTED_SNAPSHOT",
                     u"HONOR_BROKER_PRIORITY", u"MEMORY_OPTIMIZED_ELEVATE_TO_SNAPSHOT", u"MIXED_PAGE_ALLOCATION",
                     u"ENCRYPTION", u"VARDECIMAL_STORAGE_FORMAT", u"SUPPLEMENTAL_LOGGING"})) {
    expect({u"ON", u"OFF"});
    return k;
  }
  if (option.Is(u"RECOVERY")) {
    expect({u"FULL", u"BULK_LOGGED", u"SIMPLE"});
    return k;
  }
  if (option.Is(u"PAGE_VERIFY")) {
    expect({u"CHECKSUM", u"TORN_PAGE_DETECTION", u"NONE"});
    return k;
  }
  if (option.Is(u"CURSOR_DEFAULT")) {
    expect({u"LOCAL", u"GLOBAL"});
    return k;
  }
  if (option.Is(u"PARAMETERIZATION")) {
    expect({u"SIMPLE", u"FORCED"});
    return k;
  }
  if (option.Is(u"DELAYED_DURABILITY")) {
    expect({u"DISABLED", u"ALLOWED", u"FORCED"});
    return k;
  }
  if (option.Is(u"CONTAINMENT")) {
    expect({u"NONE", u"PARTIAL"});
    return k;
  }
  if (option.Is(u"COMPATIBILITY_LEVEL")) {
    skipEquals();
    const auto level = k < t.size() && t[k].kind == MsToken::Kind::Number ? nr::ParseInt(t[k].text) : std::nullopt;
    if (!level) SyntaxError(t, k);
    // The range and the step of ten together give the seven levels in the message: 150 passes, 155
    // and 170 do not. The level is checked but not kept.
    if (*level < 100 || *level > 160 || *level % 10 != 0)
      throw MsStoreError(u"Valid values of the database compatibility level are 100, 110, 120, 130, 140, 150, or 160.", 15048);
    return k + 1;
  }
  if (option.Is(u"TARGET_RECOVERY_TIME")) {
    skipEquals();
    // Both the number and its unit are required, as in "TARGET_RECOVERY_TIME = 60 SECONDS".
    if (k >= t.size() || t[k].kind != MsToken::Kind::Number) SyntaxError(t, k);
    ++k;
    if (k >= t.size() || !OneOf(t[k], {u"SECONDS", u"MINUTES"})) SyntaxError(t, k);
    return k + 1;
  }
  // Options with values of their own form, in parentheses or after '=': taken as they stand.
  if (OneOf(option, {u"AUTO_CREATE_STATISTICS", u"FILESTREAM", u"AUTOMATIC_TUNING", u"QUERY_STORE", u"CHANGE_TRACKING",
                     u"ACCELERATED_DATABASE_RECOVERY", u"DATA_RETENTION", u"DEFAULT_FULLTEXT_LANGUAGE",
                     u"DEFAULT_LANGUAGE", u"NESTED_TRIGGERS", u"TRANSFORM_NOISE_WORDS", u"TWO_DIGIT_YEAR_CUTOFF",
                     u"LEDGER_DIGEST_STORAGE_ENDPOINT"})) {
    // Skips to the next comma or WITH outside parentheses. In "QUERY_STORE = ON (A = 1, B = 2),
    // RECOVERY FULL" the comma after 1 is at depth 1 and is passed over; the one after the closing
    // parenthesis ends the option.
    int depth = 0;
    for (; k < t.size(); ++k) {
      if (t[k].Is(u"(")) ++depth;
      if (t[k].Is(u")")) --depth;
      if (depth == 0 && (t[k].Is(u",") || t[k].Is(u"WITH"))) break;
    }
    return k;
  }
  SyntaxError(t, i);
}
}  // namespace

// Returns false only when the statement is not ALTER DATABASE; otherwise it returns true or
// throws. Tokens are addressed by position, so blanks must already be removed.
bool RunAlterDatabase(MsSession& session, const Tokens& t) {
  if (t.size() < 2 || !t[0].Is(u"ALTER") || !OneOf(t[1], {u"DATABASE"})) return false;
  if (t.size() < 3) SyntaxError(t, 2);
  // The database's scoped configuration tunes plans and parallelism only.
  if (OneOf(t[2], {u"SCOPED"})) {
    if (t.size() < 5 || !t[3].Is(u"CONFIGURATION")) SyntaxError(t, 3);
    return true;
  }
  std::u16string name = t[2].text;
  if (t[2].kind == MsToken::Kind::Word && t[2].Is(u"CURRENT")) name = session.Database();
  else if (!t[2].IsName()) SyntaxError(t, 2);
  // Only worked out here and tested later, so in a SET statement a syntax error is reported before
  // a missing database. An empty name counts as known when it came from CURRENT.
  const bool known = name.empty() ? t[2].Is(u"CURRENT") : session.ExistDatabase(name);
  std::size_t k = 3;
  if (k >= t.size()) SyntaxError(t, k);
  // Both words must match. MODIFY followed by something else, such as NAME, falls through to the
  // not-supported error below.
  if (OneOf(t[k], {u"MODIFY", u"ADD", u"REMOVE"}) && k + 1 < t.size() &&
      OneOf(t[k + 1], {u"FILE", u"FILEGROUP", u"LOG"})) {
    // The files a database keeps on a full server: here it is one store of its own.
    if (!known) throw MsStoreError(nr::Format(u"Database '%s' does not exist. Make sure that the name is entered correctly.", name), 911);
    return true;
  }
  if (t[k].Is(u"COLLATE") && k + 1 < t.size() && nr::EqualsNoCase(t[k + 1].text, u"SQL_Latin1_General_CP1_CI_AS")) {
    // The collation the server's databases already have.
    if (!known) throw MsStoreError(nr::Format(u"Database '%s' does not exist. Make sure that the name is entered correctly.", name), 911);
    return true;
  }
  if (!t[k].Is(u"SET"))
    throw MsStoreError(nr::Format(u"ALTER DATABASE ... %s is not supported by this server: it takes SET options, "
                                  u"file changes and the server's own collation.",
                                  nr::ToUpper(t[k].text)),
                       50045);
  std::u16string state;
  // The first step moves past SET. A comma demands another option, so "SET ONLINE," runs off the
  // end and is a syntax error.
  for (++k;;) {
    if (k >= t.size()) SyntaxError(t, k);
    k = ReadOption(t, k, state);
    if (k < t.size() && t[k].Is(u",")) {
      ++k;
      continue;
    }
    break;
  }
  // The termination clause: how other connections' open transactions end. The embedded server
  // has none that could hold the database.
  if (k < t.size() && t[k].Is(u"WITH")) {
    ++k;
    if (k < t.size() && OneOf(t[k], {u"NO_WAIT"})) {
      ++k;
    } else if (k < t.size() && OneOf(t[k], {u"ROLLBACK"})) {
      ++k;
      if (k < t.size() && OneOf(t[k], {u"IMMEDIATE"})) {
        ++k;
      } else if (k < t.size() && t[k].Is(u"AFTER") && k + 1 < t.size() && t[k + 1].kind == MsToken::Kind::Number) {
        k += 2;
        if (k < t.size() && OneOf(t[k], {u"SECONDS"})) ++k;
      } else {
        SyntaxError(t, k);
      }
    } else {
      SyntaxError(t, k);
    }
  }
  // Anything left over is an error, raised before the state changes.
  if (k < t.size()) SyntaxError(t, k);
  if (!known)
    throw MsStoreError(nr::Format(u"User does not have permission to alter database '%s', the database does not exist, or "
                                  u"the database is not in a state that allows access checks.",
                                  name),
                       5011);
  // State is empty when neither ONLINE nor OFFLINE was given, and name is empty when CURRENT found
  // no database name; either way there is nothing to switch.
  if (!state.empty() && !name.empty()) session.SetOffline(name, state == u"OFFLINE");
  return true;
}

}  // namespace nr::mssql
