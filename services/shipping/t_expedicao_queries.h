// TExpedicao's statements that several bodies run (receiving reads, returned
// boxes, the dock's lookups), and the helpers they share. A statement only
// one body runs is defined beside that body.
#pragma once

#include <string>

#include "db/connection.h"
#include "frame/query.h"
#include "frame/query_catalogue.h"
#include "frame/service.h"

namespace services::expedicao {

// Receiving items of an order (and, for a return order, its return items);
// receiving items are inserted through it.
extern const frame::QueryDef& tItemRecebimento;
// One pallet with its fill; pallets are opened and closed through it.
extern const frame::QueryDef& tPallet;
// The programmed product (or entry-form row) a read is received under.
extern const frame::QueryDef& qValidaProdutoProgramadoRecepcao;
// The leaf products of a product's composition.
extern const frame::QueryDef& qProdutoProgramadoComposicao;
// The terminal's device settings with its chamber flag.
extern const frame::QueryDef& qParametroTerminal;
// The company's receiving settings.
extern const frame::QueryDef& tParamRecebimento;
// One row when the user may receive products past a third of their life.
extern const frame::QueryDef& tUsuarioPermissaoVidaProduto;

// The answer of one dock read, opened within the call so that a failing
// statement fails the call with the status line its method row marks.
inline frame::ResultList opened(frame::Query& q) {
  q.open();
  return frame::ResultList::of(q);
}

// The box number a plant barcode stands for: the layout for the code's
// length gives the box number's place, and the plant code, when the layout
// has one, is appended. Raises the operator's message when the length or the
// box-number field is not set up.
std::string box_number_of(db::Connection& connection, const std::string& code);

// Whether a box produced on `producao` with `dias_validade` days of shelf life
// may be received by `usuario` for the company: past a third of its life only
// with the permission, when the company controls shelf life at receiving.
bool life_control_allows(db::Connection& connection, const db::Value& codigo_empresa,
                         const std::string& usuario, const db::Value& dias_validade,
                         const db::Value& producao);

// A value as text the way the plant's Oracle writes it ("" for null, whole
// numbers without a decimal point).
std::string text_of(const db::Value& value);
// A number or 0 for null; raises frame::Error naming the field when the
// value is no number.
double number_of(const db::Value& value, const std::string& field);

}  // namespace services::expedicao
