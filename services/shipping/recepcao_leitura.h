// A receiving read as the posting sees it: one row of a "tItemRecebimento"
// change set, read by column name, with the values the posting takes over.
#pragma once

#include <map>
#include <string>

#include "db/connection.h"
#include "frame/settings.h"
#include "frame/table.h"

namespace services {

class TExpedicao;

namespace expedicao {

class ReceivingRead {
 public:
  ReceivingRead(const frame::Table& table, const frame::Row& row,
                const frame::RegionalSettings& regional);

  // The column's value; null when the change set lacks the column.
  db::Value operator[](const char* field) const;
  std::string text(const char* field) const;
  // A number (0 for null); raises frame::Error when it is no number.
  double number(const char* field) const;
  // An identifier: null stays null, whole numbers bind as integers.
  db::Value id(const char* field) const;
  // A date: a date value, or a date text in the regional format.
  db::Value date(const char* field) const;
  void set(const char* field, db::Value value);

 private:
  const frame::Table& table_;
  const frame::Row& row_;
  const frame::RegionalSettings& regional_;
  std::map<std::string, db::Value> overrides_;
};

// Refuses a change set with a column tItemRecebimento does not have, or a
// number or date that does not convert, before anything is looked up.
void check_reads(const frame::Table& reads, const frame::RegionalSettings& regional);

// A read of a return order: the box is checked against what was sold and the
// return report, and goes into the order's return lot (devolucao.cpp).
void receive_returned(TExpedicao& module, db::Connection& connection, ReceivingRead& read,
                      const db::Value& codigo_empresa);

}  // namespace expedicao

}  // namespace services
