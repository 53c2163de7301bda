/*
 * Chooses the text and severity of the warnings line for one tree element. The element's code
 * either has a row in kCodeRows, which settles the message alone, or belongs to one of the later
 * stages, where the element's kind decides as well. For a table those stages go through TableRule,
 * which looks at the codes of the table's children. The result holds only a text id or a pointer
 * to a fixed text; the string itself is made when Text is called.
 */
#include "app/customize/HLVWarningRules.h"

#include <initializer_list>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/resources/HLVResourceLibrary.h"

namespace {

// Each row uses one of the two text sources: a resource row leaves fixedText null, and a fixed row
// has textId 0.
struct CodeRow {
  int code;
  std::uint32_t textId;
  const char16_t* fixedText;
  int severity;
};

// Stage 1: the message by the code alone.
constexpr CodeRow kCodeRows[] = {
    {1, 5210, nullptr, kSeverityError},
    {3, 5211, nullptr, kSeverityError},
    {4, 5212, nullptr, kSeverityError},
    {5, 5213, nullptr, kSeverityError},
    {6, 5214, nullptr, kSeverityError},
    {7, 5215, nullptr, kSeverityError},
    {8, 5216, nullptr, kSeverityError},
    {9, 5217, nullptr, kSeverityError},
    {12, 5218, nullptr, kSeverityError},
    {50, 5269, nullptr, kSeverityError},
    {51, 5270, nullptr, kSeverityWarning},
    {52, 0, u"Some fields in the Foreign Key have different types. Change field type for corresponding Foreign Key.", kSeverityError},
    {53, 0, u"Columns that are of the large object (LOB) data types cannot be specified as columns for an index.", kSeverityError},
    {54, 0, u"Incorrect relation error: field length doesn\u2019t match Index length for this field.", kSeverityError},
    {55, 0, u"Incorrect index error: Table doesn't allow to create keys indicating the same field.", kSeverityError},
    {56, 0, u"Incorrect index error: Index name is match with one of reserved words.", kSeverityError},
    {57, 0, u"Incorrect foreign key error: There is no index or it's unchecked for field in referenced table.", kSeverityError},
    {58, 0, u"Incorrect foreign key error: Referenced column is not a unique or primary index.", kSeverityError},
    {59, 5260, nullptr, kSeverityError},
    {60, 0, u"There can be only one autoincrement field.", kSeverityError},
    {61, 0, u"Incorrect foreign key error: Introducing FOREIGN KEY constraint on table may cause cycles or multiple cascade paths.", kSeverityError},
    {62, 0, u"Unsupported data type.", kSeverityError},
    {63, 0, u"The column cannot be a column of a primary key or unique key constraint because it can contain null values.", kSeverityError},
    {101, 5259, nullptr, kSeverityWarning},
    {103, 5260, nullptr, kSeverityWarning},
    {104, 5261, nullptr, kSeverityWarning},
    {105, 5262, nullptr, kSeverityWarning},
    {106, 5263, nullptr, kSeverityWarning},
    {109, 4588, nullptr, kSeverityWarning},
    {111, 4589, nullptr, kSeverityWarning},
    {116, 4202, nullptr, kSeverityWarning},
    {117, 0, u"Tables without a clustered index. Please create a clustered index or primary key and try again.", kSeverityWarning},
};

// A table's message from its children: each child with the stage's code counts; a counted child
// of a named kind gives that kind's text (the last one wins); more than one counted gives `several`.
struct ChildTexts {
  int childCode;
  // A 0 for a kind means that it has no text of its own here.
  std::uint32_t fields, indexes, foreignKeys, several;
};

// Example with {2, 5205, 5206, 5207, 5208}: if only the fields folder has code 2 the text is 5205;
// if the indexes folder has it too, the loop ends on 5206 and the count of 2 then turns it into
// 5208.
void TableRule(const CHLVStepConfigTreeElement& table, const ChildTexts& texts, int severity,
               HLVWarningMessage& message) {
  int counted = 0;
  for (const auto& child : table.m_Children) {
    if (child->m_nErrorCode != texts.childCode) continue;
    ++counted;
    const std::uint32_t text = child->m_nKind == kElementFieldsFolder    ? texts.fields
                               : child->m_nKind == kElementIndexesFolder ? texts.indexes
                               : child->m_nKind == kElementForeignKeysFolder ? texts.foreignKeys
                                                                           : 0;
    // A child whose text is 0 leaves the message alone, but it has already been counted and can
    // still bring about `several`.
    if (text != 0) {
      message.textId = text;
      message.fixedText = nullptr;
    }
  }
  if (counted > 1) {
    message.textId = texts.several;
    message.fixedText = nullptr;
  }
  // Set even when no child counted; the text then stays what the caller passed in.
  message.severity = severity;
}

// fixedText has to be cleared along with setting the id, because Text prefers it whenever it is
// not null.
void Set(HLVWarningMessage& message, std::uint32_t textId, int severity) {
  message.textId = textId;
  message.fixedText = nullptr;
  message.severity = severity;
}

bool OneOf(int value, std::initializer_list<int> values) {
  for (int v : values) {
    if (v == value) return true;
  }
  return false;
}

}  // namespace

// The fixed text goes first, so the textId 0 of the fixed rows is not looked up.
std::u16string HLVWarningMessage::Text() const { return fixedText ? std::u16string(fixedText) : HLVLoadString(textId); }

// Starts from the default message, text 5209 without severity, and returns it unchanged when the
// code has neither a row nor a stage, or when the stage has no case for the element's kind. The
// codes of the stages do not overlap with each other or with the rows, so at most one of them
// writes the message.
HLVWarningMessage HLVWarningFor(const CHLVStepConfigTreeElement& element) {
  HLVWarningMessage message;
  const int code = element.m_nErrorCode;
  const int kind = element.m_nKind;

  // The loop does not stop at a match. Each code has one row now; if a code were entered twice,
  // the later row would win.
  for (const CodeRow& row : kCodeRows) {
    if (row.code != code) continue;
    message.textId = row.textId;
    message.fixedText = row.fixedText;
    message.severity = row.severity;
  }

  // Fields only (the kind-4 child) count for a table in stages 2 and 3.
  const ChildTexts fieldsOnly{102, 5255, 0, 0, 5258};
  // For these codes the exact cause is told at the field alone; the database and the folders above
  // it get a general text. A views folder has no case here, unlike under code 108.
  if (OneOf(code, {107, 112, 113, 114, 115})) {
    switch (kind) {
      case kElementDatabase: Set(message, 5254, kSeverityWarning); break;
      case kElementTablesFolder:
      case kElementFieldsFolder: Set(message, 5250, kSeverityWarning); break;
      case kElementTable: TableRule(element, fieldsOnly, kSeverityWarning, message); break;
      case kElementField: {
        // 5267 stands for 115, the one code left at the end of the chain. A code added to the list
        // above needs its own branch here, or it would get 5267 too.
        const std::uint32_t text = code == 107 ? 4011 : code == 112 ? 5264 : code == 113 ? 5266 : code == 114 ? 5265 : 5267;
        Set(message, text, kSeverityWarning);
        break;
      }
      default: break;
    }
  }
  // Differs from the stage before in two places: the views folder gets a message as well, and the
  // field's text is 4012.
  if (code == 108) {
    switch (kind) {
      case kElementDatabase: Set(message, 5254, kSeverityWarning); break;
      case kElementTablesFolder:
      case kElementFieldsFolder:
      case kElementViewsFolder: Set(message, 5250, kSeverityWarning); break;
      case kElementTable: TableRule(element, fieldsOnly, kSeverityWarning, message); break;
      case kElementField: Set(message, 4012, kSeverityWarning); break;
      default: break;
    }
  }
  // Here every folder of a table has its own text, while a single field has no case and keeps the
  // default message.
  if (code == 102) {
    switch (kind) {
      case kElementDatabase: Set(message, 5254, kSeverityWarning); break;
      case kElementTablesFolder: Set(message, 5250, kSeverityWarning); break;
      // With just the indexes folder at 102 this gives 5256; with the foreign keys folder at 102
      // as well it gives 5258.
      case kElementTable: TableRule(element, {102, 5255, 5256, 5257, 5258}, kSeverityWarning, message); break;
      case kElementFieldsFolder: Set(message, 5251, kSeverityWarning); break;
      case kElementIndexesFolder: Set(message, 5252, kSeverityWarning); break;
      case kElementForeignKeysFolder: Set(message, 5253, kSeverityWarning); break;
      default: break;
    }
  }
  // The error counterpart of code 102: the same kinds, with each text id 50 lower, such as 5204
  // for 5254 and 5208 for 5258.
  if (code == 2) {
    switch (kind) {
      case kElementDatabase: Set(message, 5204, kSeverityError); break;
      case kElementTablesFolder: Set(message, 5200, kSeverityError); break;
      case kElementTable: TableRule(element, {2, 5205, 5206, 5207, 5208}, kSeverityError, message); break;
      case kElementFieldsFolder: Set(message, 5201, kSeverityError); break;
      case kElementIndexesFolder: Set(message, 5202, kSeverityError); break;
      case kElementForeignKeysFolder: Set(message, 5203, kSeverityError); break;
      default: break;
    }
  }
  return message;
}
