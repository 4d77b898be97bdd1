/*
 * Keeps a set of credential fields as a flat, editable list and owns their values while a form
 * edits them. Edits arrive through setData one row at a time, and the filled fields leave together
 * through Take; what is still held at destruction goes to WipeValues.
 */
#include "dialogs/credential_fields_model.h"

TCredentialFieldsModel::TCredentialFieldsModel(std::vector<network::CredentialField> fields, QObject* parent)
    : QAbstractListModel(parent), fields_(std::move(fields)) {}

TCredentialFieldsModel::~TCredentialFieldsModel() { network::WipeValues(fields_); }

int TCredentialFieldsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant TCredentialFieldsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const network::CredentialField& field = fields_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return field.label;
    case Qt::EditRole: return field.value;
    case KeywordRole: return field.keyword;
    case MaskedRole: return field.masked;
    default: return {};
  }
}

bool TCredentialFieldsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
  QString& kept = fields_[static_cast<std::size_t>(index.row())].value;
  // Has to come before the assignment: afterwards kept holds the new text, and the fill would
  // blank that instead.
  kept.fill(QChar(u'\0'));
  kept = value.toString();
  emit dataChanged(index, index, {Qt::EditRole});
  return true;
}

Qt::ItemFlags TCredentialFieldsModel::flags(const QModelIndex& index) const {
  return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

std::vector<network::CredentialField> TCredentialFieldsModel::Take() {
  beginResetModel();
  std::vector<network::CredentialField> taken = std::move(fields_);
  // With the fields gone rowCount is 0, so indexes handed out earlier fail checkIndex in data and
  // setData.
  fields_.clear();
  endResetModel();
  return taken;
}
