#include "standins/mssql/store/MsBatch.h"

#include <algorithm>
#include <initializer_list>

#include "platform/text/Format.h"
#include "standins/mssql/store/MsErrors.h"
#include "standins/mssql/store/MsSqlite.h"

namespace nr::mssql {

namespace {

constexpr int kMaxNesting = 1000;

bool OneOf(const MsToken& t, std::initializer_list<std::u16string_view> words) {
  if (t.kind != MsToken::Kind::Word) return false;
  for (auto w : words)
    if (t.Is(w)) return true;
  return false;
}

// Words after CREATE, ALTER or DROP that make a statement of their own (inside ALTER TABLE
// the same verbs take COLUMN or CONSTRAINT).
bool IsObjectKind(const MsToken& t) {
  return OneOf(t, {u"TABLE", u"VIEW", u"INDEX", u"UNIQUE", u"CLUSTERED", u"NONCLUSTERED", u"PROCEDURE", u"PROC",
                   u"FUNCTION", u"TRIGGER", u"DATABASE", u"SCHEMA", u"TYPE", u"RULE", u"STATISTICS", u"SYNONYM",
                   u"USER", u"LOGIN", u"ROLE", u"SEQUENCE", u"FULLTEXT", u"XML"});
}

// Statements that take the rest of their batch: their bodies hold statements of their own.
bool TakesRestOfBatch(const std::vector<const MsToken*>& sig) {
  if (sig.size() < 2 || !OneOf(*sig[0], {u"CREATE", u"ALTER"})) return false;
  std::size_t k = 1;
  if (sig.size() > 3 && sig[1]->Is(u"OR") && sig[2]->Is(u"ALTER")) k = 3;
  return OneOf(*sig[k], {u"PROCEDURE", u"PROC", u"FUNCTION", u"TRIGGER"});
}

// GO alone on its line (a repeat count or a comment may follow) ends a batch.
bool IsGoLine(const std::vector<MsToken>& t, std::size_t i) {
  if (!t[i].Is(u"GO")) return false;
  auto skipBlanks = [&](std::size_t j) {
    while (j < t.size() && t[j].kind == MsToken::Kind::Space && t[j].text.find(u'\n') == std::u16string::npos) ++j;
    return j;
  };
  std::size_t j = skipBlanks(i + 1);
  if (j < t.size() && t[j].kind == MsToken::Kind::Number) j = skipBlanks(j + 1);
  return j >= t.size() || t[j].kind == MsToken::Kind::Space || t[j].kind == MsToken::Kind::Comment;
}

class Splitter {
 public:
  std::vector<MsUnit> Run(const std::vector<MsToken>& tokens) {
    tokens_ = &tokens;
    bool lineStart = true;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const MsToken& t = tokens[i];
      if (lineStart && IsGoLine(*tokens_, i)) {
        Flush();
        wholeBatch_ = false;
        lineStart = false;
        continue;
      }
      if (t.kind == MsToken::Kind::Space) {
        if (t.text.find(u'\n') != std::u16string::npos) lineStart = true;
        current_.push_back(t);
        continue;
      }
      if (t.kind == MsToken::Kind::Comment) {
        current_.push_back(t);
        continue;
      }
      lineStart = false;
      if (wholeBatch_) {
        current_.push_back(t);
        continue;
      }
      if (t.Is(u";")) {  // also inside parentheses: what follows is never part of this statement
        Flush();
        continue;
      }
      if (depth_ == 0 && !sig_.empty() && StartsStatement(t, NextSig(i))) Flush();
      current_.push_back(t);
      sig_.push_back(&t);
      Track(t);
      if (sig_.size() == 1 && (t.Is(u"ELSE") || (t.Is(u"BEGIN") && !OneOf(NextSig(i), {u"TRAN", u"TRANSACTION"})) ||
                               (t.Is(u"END") && caseDepth_ == 0))) {
        Flush();
        continue;
      }
      if (TakesRestOfBatch(sig_)) wholeBatch_ = true;
    }
    Flush();
    return std::move(out_);
  }

 private:
  const MsToken& NextSig(std::size_t i) const {
    static const MsToken kNone;
    const auto& t = *tokens_;
    for (std::size_t j = i + 1; j < t.size(); ++j)
      if (!t[j].IsBlank()) return t[j];
    return kNone;
  }

  const MsToken& Prev() const { return *sig_.back(); }
  bool CurrentStartsWith(std::u16string_view word) const { return sig_.front()->Is(word); }
  bool CurrentHas(std::u16string_view word) const {
    for (const MsToken* t : sig_)
      if (t->Is(word)) return true;
    return false;
  }

  void Track(const MsToken& t) {
    // The store reads no expression nested deeper than this; refused here, before any
    // rewriting walks the groups, a deeper one costs time in proportion to its length.
    if (t.Is(u"(") && ++depth_ > kMaxNesting) throw MsStoreError(std::u16string(kNestedTooDeeply), 191);
    if (t.Is(u")") && depth_ > 0) --depth_;
    if (t.Is(u"CASE")) ++caseDepth_;
    if (t.Is(u"END") && caseDepth_ > 0) --caseDepth_;
  }

  // Whether `t`, at the top level of the current statement, begins the next statement.
  bool StartsStatement(const MsToken& t, const MsToken& next) const {
    if (t.kind != MsToken::Kind::Word) return false;
    if (CurrentStartsWith(u"IF") && sig_.size() == 1) return false;  // the condition follows
    if (Prev().Is(u"WITH")) return false;  // ALTER DATABASE ... WITH ROLLBACK IMMEDIATE
    if (t.Is(u"ELSE")) return caseDepth_ == 0;  // inside CASE ... END it is the CASE's own
    if (OneOf(t, {u"USE", u"PRINT", u"DECLARE", u"EXEC", u"EXECUTE", u"TRUNCATE", u"GRANT", u"REVOKE", u"DENY",
                  u"RAISERROR", u"RETURN", u"WHILE", u"COMMIT", u"ROLLBACK", u"CHECKPOINT", u"DBCC",
                  u"MERGE", u"ATTACH", u"DETACH", u"PRAGMA", u"VACUUM"}))
      return !(t.Is(u"EXEC") || t.Is(u"EXECUTE")) || !CurrentStartsWith(u"INSERT");
    if (t.Is(u"IF"))  // DROP TABLE IF EXISTS, DROP CONSTRAINT IF EXISTS
      return !(IsObjectKind(Prev()) || OneOf(Prev(), {u"CONSTRAINT", u"COLUMN"}));
    if (t.Is(u"BEGIN")) return true;
    if (t.Is(u"END")) return caseDepth_ == 0;
    if (t.Is(u"INSERT")) return !OneOf(Prev(), {u"FOR", u"OF", u"AFTER", u","});
    if (OneOf(t, {u"CREATE", u"ALTER", u"DROP"})) return IsObjectKind(next) && !Prev().Is(u"OR");
    if (t.Is(u"UPDATE") || t.Is(u"DELETE")) return !OneOf(Prev(), {u"ON", u"FOR", u"OF", u"AFTER", u","}) && !Prev().Is(u",");
    if (t.Is(u"SELECT")) {
      if (OneOf(Prev(), {u"UNION", u"ALL", u"EXCEPT", u"INTERSECT", u"FOR", u"AS"}) || Prev().Is(u"(")) return false;
      if (CurrentStartsWith(u"INSERT")) return CurrentHas(u"VALUES") || CurrentHas(u"SELECT");
      return !CurrentStartsWith(u"WITH");
    }
    if (t.Is(u"SET")) {
      if (OneOf(Prev(), {u"DELETE", u"UPDATE"})) return false;  // ON DELETE SET NULL
      if (CurrentStartsWith(u"ALTER") && sig_.size() > 1 && sig_[1]->Is(u"DATABASE")) return false;  // its options
      if (CurrentStartsWith(u"UPDATE") || CurrentStartsWith(u"MERGE")) return CurrentHas(u"SET");
      return true;
    }
    return false;
  }

  void Flush() {
    bool any = false;
    for (const auto& t : current_) any = any || !t.IsBlank();
    if (any) out_.push_back(std::move(current_));
    current_.clear();
    sig_.clear();
    depth_ = 0;
    caseDepth_ = 0;
  }

  const std::vector<MsToken>* tokens_ = nullptr;
  std::vector<MsUnit> out_;
  MsUnit current_;
  std::vector<const MsToken*> sig_;  // the current statement's words and symbols
  int depth_ = 0;
  int caseDepth_ = 0;
  bool wholeBatch_ = false;
};

}  // namespace

namespace {
// A comment or quoted text that runs to the end of the script is an error on the server, not
// the rest of the script taken as its text.
void CheckClosed(const std::vector<MsToken>& tokens, std::u16string_view script) {
  if (tokens.empty()) return;
  const MsToken& last = tokens.back();
  const std::u16string_view raw = script.substr(std::min(last.offset, script.size()));
  if (last.kind == MsToken::Kind::Symbol && last.text.size() > 1 &&
      (last.text[0] == u'\'' || last.text[0] == u'[' || last.text[0] == u'"'))
    throw MsStoreError(nr::Format(u"Unclosed quotation mark after the character string '%s'.", last.text.substr(1)), 105);
  if (last.kind == MsToken::Kind::Comment && raw.substr(0, 2) == u"/*") {
    int depth = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
      if (raw.substr(i, 2) == u"/*") ++depth, ++i;
      else if (raw.substr(i, 2) == u"*/" && --depth >= 0) ++i;
      if (depth == 0) return;
    }
    throw MsStoreError(u"Missing end comment mark '*/'.", 113);
  }
}
}  // namespace

std::vector<MsUnit> SplitStatements(std::u16string_view script) {
  auto tokens = Tokenize(script);
  CheckClosed(tokens, script);
  return Splitter().Run(tokens);
}

std::vector<MsBatchText> SplitBatches(std::u16string_view script) {
  std::vector<MsBatchText> out;
  auto tokens = Tokenize(script);
  std::size_t begin = 0;
  int line = 1, beginLine = 1;
  bool lineStart = true;
  auto flush = [&](std::size_t end) {
    std::u16string_view text = script.substr(begin, end - begin);
    bool any = false;
    for (char16_t c : text) any = any || !(c == u' ' || c == u'\t' || c == u'\r' || c == u'\n');
    if (any) out.push_back({std::u16string(text), beginLine});
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const MsToken& t = tokens[i];
    if (lineStart && IsGoLine(tokens, i)) {
      flush(t.offset);
      // The next batch begins on the line after GO.
      std::size_t j = i + 1;
      while (j < tokens.size() && tokens[j].text.find(u'\n') == std::u16string::npos) ++j;
      begin = j < tokens.size() ? tokens[j].offset + tokens[j].text.find(u'\n') + 1 : script.size();
      beginLine = line + 1;
      i = j - 1;
      lineStart = false;
      continue;
    }
    // Newlines inside a token count; strings and names keep theirs in their value.
    for (char16_t c : t.text) line += c == u'\n';
    if (t.kind == MsToken::Kind::Space) lineStart = lineStart || t.text.find(u'\n') != std::u16string::npos;
    else if (t.kind != MsToken::Kind::Comment) lineStart = false;
  }
  flush(script.size());
  return out;
}

MsUnitKind UnitKindOf(const MsUnit& unit) {
  for (const auto& t : unit) {
    if (t.IsBlank()) continue;
    if (t.Is(u"IF")) return MsUnitKind::If;
    if (t.Is(u"ELSE")) return MsUnitKind::Else;
    if (t.Is(u"END")) return MsUnitKind::End;
    if (t.Is(u"BEGIN")) {
      bool only = true;
      bool seen = false;
      for (const auto& u : unit) {
        if (u.IsBlank()) continue;
        if (seen) only = false;
        seen = true;
      }
      return only ? MsUnitKind::Begin : MsUnitKind::Statement;
    }
    return MsUnitKind::Statement;
  }
  return MsUnitKind::Statement;
}

}  // namespace nr::mssql
