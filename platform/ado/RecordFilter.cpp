/*
 * Parses a filter criterion into a tree of conditions and tests records against it. Parse runs a
 * recursive descent over the text, in which Or calls And, And calls Term, and Term calls Or again
 * for a bracketed group. Matches then walks the tree, asking the caller's lookup for each field it
 * compares. Malformed text raises an error while parsing, whereas a value that cannot be converted
 * during matching only makes its comparison false.
 */
#include "platform/ado/RecordFilter.h"

#include <vector>

#include "platform/ado/AdoError.h"
#include "platform/text/Text.h"

namespace ado {

// And and Or nodes use left and right; a Compare node uses field, op and value instead.
struct RecordFilter::Node {
  enum class Kind { And, Or, Compare } kind = Kind::Compare;
  std::shared_ptr<const Node> left, right;
  std::u16string field;
  std::u16string op;
  Variant value;
};

namespace {

[[noreturn]] void Bad() {
  throw Error(kErrInvalidArgument, u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
}

class Parser {
 public:
  explicit Parser(std::u16string_view t) : t_(t) {}

  std::shared_ptr<const RecordFilter::Node> Parse() {
    auto node = Or();
    Blanks();
    // Text left over after a complete expression is an error, so "a = 1 b" is refused rather than
    // cut short.
    if (p_ != t_.size()) Bad();
    return node;
  }

 private:
  void Blanks() {
    while (p_ < t_.size() && nr::IsSpace(t_[p_])) ++p_;
  }
  bool Keyword(std::u16string_view word) {
    Blanks();
    if (p_ + word.size() > t_.size() || !nr::EqualsNoCase(t_.substr(p_, word.size()), word)) return false;
    // The word must end at a blank, an opening bracket or the end of the text, so "OR(" counts as
    // OR but "ORDER" does not.
    if (p_ + word.size() < t_.size() && !nr::IsSpace(t_[p_ + word.size()]) && t_[p_ + word.size()] != u'(') return false;
    p_ += word.size();
    return true;
  }
  // Since each operand is a whole And chain, AND binds tighter: "a=1 OR b=2 AND c=3" groups as a=1
  // OR (b=2 AND c=3). Repeated ORs nest to the left.
  std::shared_ptr<const RecordFilter::Node> Or() {
    auto left = And();
    while (Keyword(u"OR")) {
      auto node = std::make_shared<RecordFilter::Node>();
      node->kind = RecordFilter::Node::Kind::Or;
      node->left = left;
      node->right = And();
      left = node;
    }
    return left;
  }
  std::shared_ptr<const RecordFilter::Node> And() {
    auto left = Term();
    while (Keyword(u"AND")) {
      auto node = std::make_shared<RecordFilter::Node>();
      node->kind = RecordFilter::Node::Kind::And;
      node->left = left;
      node->right = Term();
      left = node;
    }
    return left;
  }
  std::shared_ptr<const RecordFilter::Node> Term() {
    Blanks();
    if (p_ < t_.size() && t_[p_] == u'(') {
      ++p_;
      auto inner = Or();
      Blanks();
      if (p_ >= t_.size() || t_[p_] != u')') Bad();
      ++p_;
      return inner;
    }
    auto node = std::make_shared<RecordFilter::Node>();
    node->field = FieldName();
    node->op = Operator();
    node->value = Literal();
    // NULL has no order or pattern, so it may only be tested with = or <>.
    if (node->value.IsNull() && node->op != u"=" && node->op != u"<>") Bad();
    return node;
  }
  std::u16string FieldName() {
    Blanks();
    std::u16string name;
    // Square brackets allow blanks and operator characters in a name, as in [Unit Price]; a bare
    // name ends at the first of these.
    if (p_ < t_.size() && t_[p_] == u'[') {
      std::size_t end = t_.find(u']', p_);
      if (end == std::u16string_view::npos) Bad();
      name = std::u16string(t_.substr(p_ + 1, end - p_ - 1));
      p_ = end + 1;
    } else {
      while (p_ < t_.size() && !nr::IsSpace(t_[p_]) && t_[p_] != u'=' && t_[p_] != u'<' && t_[p_] != u'>') name.push_back(t_[p_++]);
    }
    if (name.empty()) Bad();
    return name;
  }
  std::u16string Operator() {
    Blanks();
    // Two-character operators come first; otherwise "<=" would be read as "<" and leave "=" to the
    // literal.
    for (std::u16string_view op : {u"<=", u">=", u"<>", u"=", u"<", u">"}) {
      if (t_.substr(p_, op.size()) == op) {
        p_ += op.size();
        return std::u16string(op);
      }
    }
    if (Keyword(u"LIKE")) return u"LIKE";
    Bad();
  }
  Variant Literal() {
    Blanks();
    if (p_ >= t_.size()) Bad();
    char16_t q = t_[p_];
    if (q == u'\'' || q == u'"' || q == u'#') {
      std::u16string text;
      ++p_;
      while (true) {
        if (p_ >= t_.size()) Bad();
        if (t_[p_] == q) {
          // A doubled quote stands for one, so 'O''Neil' yields O'Neil. A # has no such escape and
          // always ends the date.
          if (q != u'#' && p_ + 1 < t_.size() && t_[p_ + 1] == q) {
            text.push_back(q);
            p_ += 2;
            continue;
          }
          ++p_;
          break;
        }
        text.push_back(t_[p_++]);
      }
      return q == u'#' ? Variant::Date(Variant(text).ToDate()) : Variant(text);
    }
    if (Keyword(u"NULL")) return Variant::Null();
    std::u16string number;
    while (p_ < t_.size() && !nr::IsSpace(t_[p_]) && t_[p_] != u')') number.push_back(t_[p_++]);
    auto d = nr::ParseDouble(number);
    if (!d) Bad();
    return Variant(*d);
  }

  std::u16string_view t_;
  std::size_t p_ = 0;
};

// Matches without regard to case; * and % each stand for any run of characters, even an empty one,
// at any place in the pattern. Other characters stand for themselves.
bool Like(std::u16string_view text, std::u16string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == u'*' || pattern[0] == u'%') {
    // The bound includes text.size() so that the wildcard can take all the rest: "ab" against "a%"
    // succeeds when % has swallowed "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (Like(text.substr(i), pattern.substr(1))) return true;
    }
    return false;
  }
  return !text.empty() && nr::ToUpper(text[0]) == nr::ToUpper(pattern[0]) && Like(text.substr(1), pattern.substr(1));
}

bool Evaluate(const RecordFilter::Node& n, const RecordFilter::FieldLookup& field) {
  using Kind = RecordFilter::Node::Kind;
  if (n.kind == Kind::And) return Evaluate(*n.left, field) && Evaluate(*n.right, field);
  if (n.kind == Kind::Or) return Evaluate(*n.left, field) || Evaluate(*n.right, field);
  // The lookup is outside the try block, so an error it throws reaches the caller of Matches.
  Variant v = field(n.field);
  // For a null field "=" gives true == true and "<>" gives false == true; for a non-null field the
  // results are reversed.
  if (n.value.IsNull()) return (n.op == u"=") == v.IsNull();
  // A null or empty field fails every comparison with a non-null literal, even <>, so "a <> 5"
  // leaves out records where a is null.
  if (v.IsNullOrEmpty()) return false;
  int c;
  try {
    if (n.op == u"LIKE") return Like(v.ToText(), n.value.RawText());
    // The literal's type, not the field's, decides how to compare: a text field holding "10" is
    // above the number 9 but below the text '9'.
    if (n.value.Type() == VT_R8) {
      double a = v.ToDouble(), b = n.value.RawDouble();
      c = a < b ? -1 : (a > b ? 1 : 0);
    } else if (n.value.Type() == VT_DATE) {
      double a = v.ToDate(), b = n.value.RawDouble();
      c = a < b ? -1 : (a > b ? 1 : 0);
    } else {
      c = nr::CompareNoCase(v.ToText(), n.value.RawText());
    }
  } catch (const Error&) {
    return false;
  }
  if (n.op == u"=") return c == 0;
  if (n.op == u"<>") return c != 0;
  if (n.op == u"<") return c < 0;
  if (n.op == u">") return c > 0;
  if (n.op == u"<=") return c <= 0;
  return c >= 0;
}

}  // namespace

RecordFilter RecordFilter::Parse(std::u16string_view criteria) {
  RecordFilter f;
  f.root_ = Parser(criteria).Parse();
  return f;
}

// A filter without a tree, as a default-constructed one, accepts every record. Parsing an empty
// string does not give such a filter; it throws for the missing field name.
bool RecordFilter::Matches(const FieldLookup& field) const { return !root_ || Evaluate(*root_, field); }

}  // namespace ado
