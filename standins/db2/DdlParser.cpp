/*
 * Turns the tokens of one DDL statement into a Command by recursive descent; it runs nothing and
 * looks up no table or column. IsDdl inspects the leading words to tell whether a statement
 * belongs here, and Parse then picks a routine by its first words. The routines share one
 * forward-moving cursor, so each must leave it just past what it consumed for its caller to go on.
 * Bad syntax leaves by exception, so no half-built command is returned. ParseDefaultText enters
 * the same grammar at the default clause alone.
 */
#include "standins/db2/DdlParser.h"

#include "platform/text/Text.h"
#include "standins/db2/Db2Error.h"

namespace db2::ddl {
namespace {

// Counted in UTF-16 code units, since names are u16string. The error text in Name() spells out 128
// itself, so change both together.
constexpr std::size_t kMaxNameLength = 128;

// Cursor over a token list that must hold at least one token and finish with an End token. The
// Accept methods move only on a match and report it, so alternatives can be tried in turn; the
// Expect methods throw instead of returning false.
class Parser {
 public:
  // Keeps a reference, so the vector must outlive the parser and stay unchanged while it runs.
  explicit Parser(const std::vector<Token>& tokens) : t_(tokens) {}

  // Looking past the end yields the last token again, so lookahead such as Peek(1) needs no bounds
  // check by the caller.
  const Token& Peek(std::size_t ahead = 0) const {
    std::size_t i = std::min(p_ + ahead, t_.size() - 1);
    return t_[i];
  }
  // One trailing semicolon counts as the end, but is not consumed here; ExpectEnd does that.
  bool AtEnd() const { return Peek().kind == TokenKind::End || (Peek().IsSymbol(u";") && Peek(1).kind == TokenKind::End); }
  bool AcceptWord(std::u16string_view w) {
    if (!Peek().IsWord(w)) return false;
    ++p_;
    return true;
  }
  void ExpectWord(std::u16string_view w) {
    if (!AcceptWord(w)) Unexpected();
  }
  bool AcceptSymbol(std::u16string_view s) {
    if (!Peek().IsSymbol(s)) return false;
    ++p_;
    return true;
  }
  void ExpectSymbol(std::u16string_view s) {
    if (!AcceptSymbol(s)) Unexpected();
  }
  // Reports the token under the cursor, so call it before stepping past the offending token.
  [[noreturn]] void Unexpected() const { throw UnexpectedToken(t_, std::min(p_, t_.size() - 1)); }
  // Reads one identifier. An over-long or empty name gets its own DB2 error instead of the general
  // unexpected-token one, and the cursor moves only once the name has passed.
  std::u16string Name() {
    if (!Peek().IsName()) Unexpected();
    std::u16string name = Peek().Name();
    if (name.size() > kMaxNameLength) {
      throw MakeError(-107, "42622", u"The name " + Quoted(name) + u" is too long.  The maximum length is \"128\".");
    }
    if (name.empty()) {
      throw MakeError(-7, "42601", u"The character \"\"\" following \"\" is not valid.");
    }
    ++p_;
    return name;
  }
  // The first part is taken as the name until a dot shows it was the schema: A.B gives schema A
  // and name B, while B alone leaves the schema unset. A third part is not read, so its dot is
  // left for the caller to meet.
  QualifiedName QName() {
    QualifiedName q;
    q.name = Name();
    if (AcceptSymbol(u".")) {
      q.schema = std::move(q.name);
      q.name = Name();
    }
    return q;
  }
  // Needs at least one name, so "()" throws. Order and duplicates are kept as written.
  std::vector<std::u16string> NameList() {
    std::vector<std::u16string> names;
    ExpectSymbol(u"(");
    do {
      names.push_back(Name());
    } while (AcceptSymbol(u","));
    ExpectSymbol(u")");
    return names;
  }
  std::int64_t Integer() {
    if (Peek().kind != TokenKind::Number) Unexpected();
    auto n = nr::ParseInt(Peek().raw);
    if (!n) Unexpected();
    ++p_;
    return *n;
  }
  // The sign is a separate token from the digits, which is why it is taken first. A lone sign
  // throws in Integer().
  std::int64_t SignedInteger() {
    const bool negative = AcceptSymbol(u"-");
    if (!negative) AcceptSymbol(u"+");
    const std::int64_t n = Integer();
    return negative ? -n : n;
  }
  // ( START WITH n, INCREMENT BY n, ... ): the start and the step; the other options
  // (MINVALUE, MAXVALUE, CYCLE, CACHE, ORDER) are read over.
  void IdentityOptions(ColumnDef& column) {
    if (!AcceptSymbol(u"(")) return;
    while (!AcceptSymbol(u")")) {
      // Without this check an unclosed list would loop forever, because Peek keeps returning the
      // End token.
      if (Peek().kind == TokenKind::End) Unexpected();
      if (AcceptWord(u"START")) {
        ExpectWord(u"WITH");
        column.identityStart = SignedInteger();
      } else if (AcceptWord(u"INCREMENT")) {
        ExpectWord(u"BY");
        column.identityIncrement = SignedInteger();
        // A step of zero would give every row the same number, so it is replaced by 1.
        if (column.identityIncrement == 0) column.identityIncrement = 1;
      } else {
        // Steps over one token, be it a comma, an option word or its value; this is what lets
        // options come in any order, with or without commas.
        ++p_;
      }
    }
  }
  void SkipParenthesized() {
    if (!AcceptSymbol(u"(")) return;
    int depth = 1;
    while (depth > 0) {
      if (Peek().kind == TokenKind::End) Unexpected();
      if (Peek().IsSymbol(u"(")) ++depth;
      if (Peek().IsSymbol(u")")) --depth;
      ++p_;
    }
  }
  void ExpectEnd() {
    AcceptSymbol(u";");
    if (Peek().kind != TokenKind::End) Unexpected();
  }

  // Reads a type name, its optional length and scale, and FOR BIT DATA. MakeType turns the parts
  // into a Db2Type, and the bit-data suffix then adjusts the kind.
  Db2Type Type() {
    static const char16_t* const multiWord[] = {u"DOUBLE PRECISION", u"CHARACTER VARYING", u"CHAR VARYING",
                                                u"LONG VARCHAR", u"LONG VARGRAPHIC", u"CHARACTER LARGE OBJECT",
                                                u"CHAR LARGE OBJECT", u"BINARY LARGE OBJECT", u"GRAPHIC VARYING",
                                                u"BINARY VARYING"};
    if (Peek().kind != TokenKind::Word) Unexpected();
    std::u16string name = Peek().value;
    std::size_t words = 1;
    for (const char16_t* candidate : multiWord) {
      std::vector<std::u16string> parts = nr::Split(candidate, u' ');
      bool match = true;
      for (std::size_t i = 0; i < parts.size() && match; ++i) match = Peek(i).IsWord(parts[i]);
      // The longest match wins. For CHARACTER LARGE OBJECT the count goes from 1 to 3 and the
      // cursor later skips all three words; a plain INTEGER matches no entry and stays at 1.
      if (match && parts.size() > words) {
        name = candidate;
        words = parts.size();
      }
    }
    p_ += words;
    std::optional<std::int64_t> length;
    std::optional<int> scale;
    bool multiplied = false;
    if (AcceptSymbol(u"(")) {
      // VARCHAR(2K) becomes 2 * 1024 = 2048 with multiplied true, while VARCHAR(2048) gives the
      // same length with multiplied false, so MakeType can tell the two spellings apart.
      length = Integer();
      multiplied = true;
      if (AcceptWord(u"K")) *length *= 1024;
      else if (AcceptWord(u"M")) *length *= 1024 * 1024;
      else if (AcceptWord(u"G")) *length *= 1024 * 1024 * 1024;
      else multiplied = false;
      // The length unit is read over and not recorded, so the number is passed on unchanged
      // whichever unit is named.
      AcceptWord(u"OCTETS");
      AcceptWord(u"CODEUNITS16");
      AcceptWord(u"CODEUNITS32");
      if (AcceptSymbol(u",")) scale = static_cast<int>(Integer());
      ExpectSymbol(u")");
    }
    Db2Type type = MakeType(name, length, scale, multiplied);
    // Applied after MakeType so that the length is already set; only the kind changes. CHAR
    // becomes binary and VARCHAR varying binary, and any other type is rejected.
    if (AcceptWord(u"FOR")) {
      ExpectWord(u"BIT");
      ExpectWord(u"DATA");
      if (type.kind == TypeKind::Char) type.kind = TypeKind::Binary;
      else if (type.kind == TypeKind::VarChar) type.kind = TypeKind::VarBinary;
      else Unexpected();
    }
    return type;
  }

  // Reads the value after the DEFAULT keyword, which the caller has already consumed. Literals are
  // kept as values, whereas CURRENT TIMESTAMP, USER and the like are kept as a kind, to be worked
  // out later.
  DefaultSpec Default() {
    DefaultSpec d;
    const Token& t = Peek();
    if (t.kind == TokenKind::String) {
      d.kind = DefaultSpec::Kind::Literal;
      d.literal = Value::Text(t.value);
      ++p_;
    } else if (t.kind == TokenKind::HexString) {
      d.kind = DefaultSpec::Kind::Literal;
      Bytes bytes;
      // Two digits make one byte, so an odd count is refused before the loop reads t.value[i + 1].
      // The digits 4F give 4 * 16 + 15 = 79.
      if (t.value.size() % 2) Unexpected();
      for (std::size_t i = 0; i < t.value.size(); i += 2) {
        auto hex = [&](char16_t c) -> int {
          if (c >= u'0' && c <= u'9') return c - u'0';
          if (c >= u'A' && c <= u'F') return c - u'A' + 10;
          if (c >= u'a' && c <= u'f') return c - u'a' + 10;
          Unexpected();
        };
        bytes.push_back(static_cast<std::uint8_t>(hex(t.value[i]) * 16 + hex(t.value[i + 1])));
      }
      d.literal = Value::Blob(std::move(bytes));
      ++p_;
    } else if (t.kind == TokenKind::Number || ((t.IsSymbol(u"-") || t.IsSymbol(u"+")) && Peek(1).kind == TokenKind::Number)) {
      // The number is kept as text and handed to Value::Decimal, so it does not pass through a
      // binary float. A minus is put back in front and a plus is dropped: "- 1.50" becomes "-1.50"
      // and "+ 3" becomes "3".
      std::u16string text;
      if (t.kind == TokenKind::Symbol) {
        if (t.raw == u"-") text = u"-";
        ++p_;
      }
      text += Peek().raw;
      ++p_;
      d.kind = DefaultSpec::Kind::Literal;
      d.literal = Value::Decimal(text);
    } else if (AcceptWord(u"NULL")) {
      d.kind = DefaultSpec::Kind::Null;
    } else if (AcceptWord(u"CURRENT_TIMESTAMP")) {
      d.kind = DefaultSpec::Kind::CurrentTimestamp;
    } else if (AcceptWord(u"CURRENT_DATE")) {
      d.kind = DefaultSpec::Kind::CurrentDate;
    } else if (AcceptWord(u"CURRENT_TIME")) {
      // CURRENT followed by a word is the two-word spelling of the special registers; the one-word
      // forms with an underscore are matched above.
      d.kind = DefaultSpec::Kind::CurrentTime;
    } else if (Peek().IsWord(u"CURRENT") && Peek(1).kind == TokenKind::Word) {
      ++p_;
      if (AcceptWord(u"TIMESTAMP")) d.kind = DefaultSpec::Kind::CurrentTimestamp;
      else if (AcceptWord(u"DATE")) d.kind = DefaultSpec::Kind::CurrentDate;
      else if (AcceptWord(u"TIME")) d.kind = DefaultSpec::Kind::CurrentTime;
      else if (AcceptWord(u"USER")) d.kind = DefaultSpec::Kind::User;
      else Unexpected();
    } else if (AcceptWord(u"USER")) {
      d.kind = DefaultSpec::Kind::User;
    } else {
      // No value follows, so the type's own default is meant. Nothing is consumed, which lets
      // "WITH DEFAULT NOT NULL" carry on with NOT in Column().
      d.kind = DefaultSpec::Kind::TypeDefault;
    }
    return d;
  }

  // DB2 allows only NO ACTION and RESTRICT on update.
  RefAction Action(bool onUpdate) {
    if (!onUpdate && AcceptWord(u"CASCADE")) return RefAction::Cascade;
    if (AcceptWord(u"RESTRICT")) return RefAction::Restrict;
    if (Peek().IsWord(u"NO")) {
      ++p_;
      ExpectWord(u"ACTION");
      return RefAction::NoAction;
    }
    // Both words are checked before the cursor moves, so the error for a bad action points at SET
    // and not at the word after it.
    if (!onUpdate && Peek().IsWord(u"SET") && Peek(1).IsWord(u"NULL")) {
      p_ += 2;
      return RefAction::SetNull;
    }
    Unexpected();
  }

  // REFERENCES table [(columns)] [ON DELETE action] [ON UPDATE action], after the keyword.
  void References(ForeignKeySpec& fk) {
    fk.refTable = QName();
    // Without a column list refColumns stays empty, leaving the referenced columns to be settled
    // by whoever uses the spec.
    if (Peek().IsSymbol(u"(")) fk.refColumns = NameList();
    // The two clauses may come in either order or be left out, in which case the ForeignKeySpec
    // defaults stand. If one is repeated, the last wins.
    while (AcceptWord(u"ON")) {
      if (AcceptWord(u"DELETE")) fk.onDelete = Action(false);
      else if (AcceptWord(u"UPDATE")) fk.onUpdate = Action(true);
      else Unexpected();
    }
    // These words are read over in any order and leave no trace in the spec.
    while (AcceptWord(u"ENFORCED") || AcceptWord(u"ENABLE") || AcceptWord(u"QUERY") || AcceptWord(u"OPTIMIZATION")) {
    }
  }

  ForeignKeySpec ForeignKeyBody(std::u16string constraintName) {
    ForeignKeySpec fk;
    fk.constraintName = std::move(constraintName);
    fk.columns = NameList();
    ExpectWord(u"REFERENCES");
    References(fk);
    return fk;
  }

  // After an optional "CONSTRAINT name": PRIMARY KEY, UNIQUE or FOREIGN KEY.
  bool TableConstraint(std::vector<KeySpec>& keys, std::vector<ForeignKeySpec>& fks) {
    std::u16string name;
    std::size_t start = p_;
    if (AcceptWord(u"CONSTRAINT")) name = Name();
    if (AcceptWord(u"PRIMARY")) {
      ExpectWord(u"KEY");
      keys.push_back({name, IndexKind::Primary, NameList()});
      return true;
    }
    if (AcceptWord(u"UNIQUE")) {
      keys.push_back({name, IndexKind::UniqueConstraint, NameList()});
      return true;
    }
    if (AcceptWord(u"FOREIGN")) {
      ExpectWord(u"KEY");
      fks.push_back(ForeignKeyBody(name));
      return true;
    }
    // Once CONSTRAINT and a name have been read, a key must follow; falling back to a column here
    // would lose the name.
    if (!name.empty()) Unexpected();
    p_ = start;
    return false;
  }

  // Reads a name, a type and then attributes in any order until a token fits none of them. Keys
  // and references written on the column go into the same lists as table-level ones, as one-column
  // entries, so later code handles a single form.
  ColumnSpec Column(std::vector<KeySpec>& keys, std::vector<ForeignKeySpec>& fks) {
    ColumnSpec decl;
    decl.column.name = Name();
    decl.column.type = Type();
    while (true) {
      std::u16string constraintName;
      // A name may precede any attribute but is kept only for keys and references; on NOT NULL,
      // for example, it is dropped.
      if (AcceptWord(u"CONSTRAINT")) constraintName = Name();
      if (AcceptWord(u"NOT")) {
        ExpectWord(u"NULL");
        decl.column.nullable = false;
        decl.notNullGiven = true;
      } else if (AcceptWord(u"NULL")) {
        decl.column.nullable = true;
      } else if (AcceptWord(u"WITH") || Peek().IsWord(u"DEFAULT")) {
        ExpectWord(u"DEFAULT");
        decl.defaultSpec = Default();
      } else if (AcceptWord(u"GENERATED")) {
        // ALWAYS and BY DEFAULT are both accepted, and the difference between them is not
        // recorded.
        if (!AcceptWord(u"ALWAYS")) {
          ExpectWord(u"BY");
          ExpectWord(u"DEFAULT");
        }
        ExpectWord(u"AS");
        ExpectWord(u"IDENTITY");
        IdentityOptions(decl.column);
        decl.column.identity = true;
      } else if (AcceptWord(u"PRIMARY")) {
        ExpectWord(u"KEY");
        keys.push_back({constraintName, IndexKind::Primary, {decl.column.name}});
      } else if (AcceptWord(u"UNIQUE")) {
        keys.push_back({constraintName, IndexKind::UniqueConstraint, {decl.column.name}});
      } else if (AcceptWord(u"REFERENCES")) {
        ForeignKeySpec fk;
        fk.constraintName = constraintName;
        fk.columns = {decl.column.name};
        References(fk);
        fks.push_back(std::move(fk));
      } else {
        if (!constraintName.empty()) Unexpected();
        break;
      }
    }
    // Tested after the loop, when the type and all attributes are known. Integer kinds and DECIMAL
    // with scale 0 may be identities, so DECIMAL(10,0) passes and DECIMAL(10,2) is refused.
    if (decl.column.identity && !decl.column.type.IsIntegerKind() &&
        !(decl.column.type.kind == TypeKind::Decimal && decl.column.type.scale == 0)) {
      throw MakeError(-104, "42601", u"An unexpected token \"IDENTITY\" was found following \"AS\".");
    }
    return decl;
  }

  CreateTable ParseCreateTable() {
    CreateTable c;
    c.table = QName();
    ExpectSymbol(u"(");
    do {
      // Columns and constraints may be mixed in any order. A key may name a column that comes
      // later or does not exist, as names are not matched up here.
      if (!TableConstraint(c.keys, c.foreignKeys)) c.columns.push_back(Column(c.keys, c.foreignKeys));
    } while (AcceptSymbol(u","));
    ExpectSymbol(u")");
    while (AcceptWord(u"IN") || AcceptWord(u"INDEX") || AcceptWord(u"LONG")) {
      if (Peek().IsName()) Name();
    }
    ExpectEnd();
    return c;
  }

  // Collects the actions in written order. They may be separated by a comma or just follow one
  // another, and at least one is required.
  AlterTable ParseAlterTable() {
    AlterTable a;
    a.table = QName();
    do {
      AcceptSymbol(u",");
      AlterAction act;
      if (AcceptWord(u"ADD")) {
        std::vector<KeySpec> keys;
        std::vector<ForeignKeySpec> fks;
        // With COLUMN present the constraint test is skipped, so what follows is read as a column
        // even if it is called UNIQUE. Without it, a constraint is tried first.
        if (!AcceptWord(u"COLUMN") && TableConstraint(keys, fks)) {
          if (!keys.empty()) {
            act.kind = AlterAction::Kind::AddKey;
            act.key = keys.front();
          } else {
            act.kind = AlterAction::Kind::AddForeignKey;
            act.foreignKey = fks.front();
          }
        } else {
          act.kind = AlterAction::Kind::AddColumn;
          act.column = Column(keys, fks);
          // The column goes in before its keys because they refer to it: "ADD C INT NOT NULL
          // UNIQUE" yields AddColumn and then AddKey on C.
          a.actions.push_back(act);
          // The braces fill AlterAction by position, so adding or moving a field in that struct
          // means changing this line and the next.
          for (auto& k : keys) a.actions.push_back(AlterAction{AlterAction::Kind::AddKey, {}, {}, {}, {}, k, {}, {}});
          for (auto& f : fks) a.actions.push_back(AlterAction{AlterAction::Kind::AddForeignKey, {}, {}, {}, {}, {}, f, {}});
          // Skips the push at the bottom of the loop, which would add the column a second time. In
          // a do-while loop, continue still tests the end condition.
          continue;
        }
      } else if (AcceptWord(u"ALTER")) {
        AcceptWord(u"COLUMN");
        act.name = Name();
        if (AcceptWord(u"SET")) {
          if (AcceptWord(u"DATA")) {
            ExpectWord(u"TYPE");
            act.kind = AlterAction::Kind::SetDataType;
            act.type = Type();
          } else if (AcceptWord(u"NOT")) {
            ExpectWord(u"NULL");
            act.kind = AlterAction::Kind::SetNotNull;
          } else {
            AcceptWord(u"WITH");
            ExpectWord(u"DEFAULT");
            act.kind = AlterAction::Kind::SetDefault;
            act.defaultSpec = Default();
          }
        } else if (AcceptWord(u"RESTART")) {
          act.kind = AlterAction::Kind::RestartIdentity;
          // A bare RESTART leaves restartWith unset, which keeps it distinct from a restart at a
          // given number.
          if (AcceptWord(u"WITH")) act.restartWith = SignedInteger();
        } else if (AcceptWord(u"DROP")) {
          if (AcceptWord(u"NOT")) {
            ExpectWord(u"NULL");
            act.kind = AlterAction::Kind::DropNotNull;
          } else {
            ExpectWord(u"DEFAULT");
            act.kind = AlterAction::Kind::DropDefault;
          }
        } else {
          Unexpected();
        }
      } else if (AcceptWord(u"DROP")) {
        if (AcceptWord(u"PRIMARY")) {
          ExpectWord(u"KEY");
          act.kind = AlterAction::Kind::DropPrimaryKey;
        } else if (AcceptWord(u"CONSTRAINT")) {
          act.kind = AlterAction::Kind::DropConstraint;
          act.name = Name();
        } else if (AcceptWord(u"FOREIGN")) {
          ExpectWord(u"KEY");
          act.kind = AlterAction::Kind::DropForeignKey;
          act.name = Name();
        } else if (AcceptWord(u"UNIQUE")) {
          act.kind = AlterAction::Kind::DropUnique;
          act.name = Name();
        } else {
          AcceptWord(u"COLUMN");
          act.kind = AlterAction::Kind::DropColumn;
          act.name = Name();
          // Either word is accepted, but the choice is not stored in the action.
          if (!AcceptWord(u"CASCADE")) AcceptWord(u"RESTRICT");
        }
      } else {
        Unexpected();
      }
      a.actions.push_back(std::move(act));
    } while (!AtEnd());
    ExpectEnd();
    return a;
  }

  // Takes the unique flag from the caller, which has already consumed the words up to INDEX. A
  // column without ASC or DESC is ascending.
  CreateIndex ParseCreateIndex(bool unique) {
    CreateIndex c;
    c.unique = unique;
    c.index = QName();
    ExpectWord(u"ON");
    c.table = QName();
    ExpectSymbol(u"(");
    do {
      IndexColumn col{Name(), false};
      if (AcceptWord(u"DESC")) col.descending = true;
      else AcceptWord(u"ASC");
      c.columns.push_back(std::move(col));
    } while (AcceptSymbol(u","));
    ExpectSymbol(u")");
    return c;  // storage options after the column list are accepted and ignored
  }

  // Dispatches on the leading words. CREATE, ALTER and RENAME are tried first, so anything else
  // has to be DROP and fails at that check if it is not.
  Command ParseCommand() {
    if (AcceptWord(u"CREATE")) {
      if (AcceptWord(u"TABLE")) return ParseCreateTable();
      if (AcceptWord(u"UNIQUE")) {
        ExpectWord(u"INDEX");
        return ParseCreateIndex(true);
      }
      if (AcceptWord(u"INDEX")) return ParseCreateIndex(false);
      if (AcceptWord(u"SCHEMA")) {
        CreateSchema s{Name()};
        ExpectEnd();
        return s;
      }
      Unexpected();
    }
    if (AcceptWord(u"ALTER")) {
      ExpectWord(u"TABLE");
      return ParseAlterTable();
    }
    if (AcceptWord(u"RENAME")) {
      AcceptWord(u"TABLE");
      RenameTable r;
      r.table = QName();
      ExpectWord(u"TO");
      r.newName = Name();
      ExpectEnd();
      return r;
    }
    ExpectWord(u"DROP");
    if (AcceptWord(u"TABLE")) {
      DropTable d{QName()};
      ExpectEnd();
      return d;
    }
    if (AcceptWord(u"INDEX")) {
      DropIndex d{QName()};
      ExpectEnd();
      return d;
    }
    ExpectWord(u"SCHEMA");
    DropSchema d{Name()};
    AcceptWord(u"RESTRICT");
    ExpectEnd();
    return d;
  }

 private:
  const std::vector<Token>& t_;
  std::size_t p_ = 0;
};

}  // namespace

// A cheap look at no more than two tokens, so true does not mean the statement will parse: DROP
// UNIQUE passes here and is rejected by ParseCommand. CREATE or DROP of other objects, such as a
// view, gives false.
bool IsDdl(const std::vector<Token>& t) {
  if (t.empty()) return false;
  const Token& first = t[0];
  if (first.IsWord(u"ALTER") || first.IsWord(u"RENAME")) return true;
  if (first.IsWord(u"CREATE") || first.IsWord(u"DROP")) {
    return t.size() > 1 && (t[1].IsWord(u"TABLE") || t[1].IsWord(u"INDEX") || t[1].IsWord(u"UNIQUE") || t[1].IsWord(u"SCHEMA"));
  }
  return false;
}

// Expects tokens already reduced to the significant ones, because the parser has no rule for
// skipping blanks or comments.
Command Parse(const std::vector<Token>& significant) { return Parser(significant).ParseCommand(); }

// Reads a default held as text by the same rules as in a column definition. The text starts at the
// value, without the word DEFAULT, and the tokens live in a local because the parser only refers
// to them.
DefaultSpec ParseDefaultText(std::u16string_view text) {
  std::vector<Token> tokens = SignificantTokens(text);
  return Parser(tokens).Default();
}

}  // namespace db2::ddl
