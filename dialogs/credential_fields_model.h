#pragma once

#include "platform/network/job_credentials.h"

#include <QAbstractListModel>

#include <vector>

// The fields a print server asks for to print a job held for authentication, one row each in the
// server's order: the label as display text, the value as edit text, and the keyword and
// whether the value is masked in roles of their own. The credentials dialog's form shows it;
// the values live here until Take or the model's end, and are wiped then.
class TCredentialFieldsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { KeywordRole = Qt::UserRole + 1, MaskedRole };

  explicit TCredentialFieldsModel(std::vector<network::CredentialField> fields, QObject* parent = nullptr);
  ~TCredentialFieldsModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The fields with the values given; the model keeps none of them.
  std::vector<network::CredentialField> Take();

 private:
  std::vector<network::CredentialField> fields_;
};
