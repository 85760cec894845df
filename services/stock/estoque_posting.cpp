// TEstoque.ApplyChanges: the stock terminals' change sets (pallets, box and
// pallet addressing, box edits) applied in one transaction, with the pallet
// commands and the company context each entry needs.
#include <string>

#include "frame/delta_application.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

// Rows that carry values of their own (inserted or changed), in change order.
template <typename F>
void each_written_row(const frame::Table& t, F&& f) {
  std::vector<std::size_t> order = t.changes;
  if (order.empty())
    for (std::size_t r = 0; r < t.rows.size(); ++r) order.push_back(r);
  for (std::size_t r : order) {
    const frame::Row& row = t.rows.at(r);
    if (row.state == frame::RowState::Inserted || row.state == frame::RowState::Modified) f(row);
  }
}

// One pallet procedure under a save point: on failure the save point is
// rolled back and the call fails with the database's message, so a pallet
// never stays open while the terminal is told it was closed.
void run_pallet_procedure(db::Connection& db, const char* block, const db::Value& id_pallet) {
  db.start_transaction();
  try {
    db.execute(block, {{"ID_PALLET", id_pallet}});
    db.commit();
  } catch (...) {
    db.rollback();
    throw;
  }
}

const char* const kDesmontarPallet =
    " BEGIN    ZENDA_PCP.PKG_PALLET.DESMONTAR_PALLET(:ID_PALLET, 0);  END; ";
const char* const kEncerrarPallet =
    " BEGIN    ZENDA_PCP.PKG_PALLET.ENCERRAR_PALLET(:ID_PALLET);  END; ";

// Close (break-up then close, one save point) and break up, for every row of
// the set that asks for it.
void pallet_commands(db::Connection& db, const frame::Table& t) {
  each_written_row(t, [&](const frame::Row& row) {
    const db::Value id = estoque::field_value(t, row, "ID_PALLET");
    if (db::number_or_zero(estoque::field_value(t, row, "ENCERRAR_PALLET")) == 1) {
      db.start_transaction();
      try {
        db.execute(kDesmontarPallet, {{"ID_PALLET", id}});
        db.execute(kEncerrarPallet, {{"ID_PALLET", id}});
        db.commit();
      } catch (...) {
        db.rollback();
        throw;
      }
    }
    if (db::number_or_zero(estoque::field_value(t, row, "DESMONTAR")) == 1)
      run_pallet_procedure(db, kDesmontarPallet, id);
  });
}

}  // namespace

// Makes the company the terminal works for current in the database session,
// without committing anything (the company is session state). A company
// other than 0 must be one the connected user may work for.
void TEstoque::set_company_context(db::Connection& db, const db::Value& company) {
  const std::string text = db::text_or_empty(company);
  const std::int64_t codigo = estoque::integer_of(text);
  if (codigo != 0) {
    const db::ResultSet allowed = db.query(
        "SELECT 1 FROM zenda.empresas_permitidas t\n"
        " WHERE t.usuario = USER AND t.codigo_empresa = :CODIGO_EMPRESA",
        {{"CODIGO_EMPRESA", db::Value(codigo)}});
    if (allowed.rows.empty())
      throw frame::Error("Operação não permitida! Empresa " + std::to_string(codigo) +
                         " não permitida para o usuário " + db.user_name() + "!");
  }
  db.execute("BEGIN \n ZENDA.PKG_ZENDA.SET_EMPRESA(:CODIGO_EMPRESA) ; \nEND ; ",
             {{"CODIGO_EMPRESA", db::Value(std::to_string(codigo))}});
}

void TEstoque::ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call) {
  // The company comes from the first row of the entry's own rows.
  auto company_first = [this](db::Connection& db, const frame::Table& t, frame::CallContext&) {
    bool done = false;
    each_written_row(t, [&](const frame::Row& row) {
      if (done) return;
      done = true;
      set_company_context(db, estoque::field_value(t, row, "CODIGO_EMPRESA_CONECTADA"));
    });
  };
  auto not_yet = [](const char* name) {
    return frame::DeltaEntry{
        .name = name,
        .query = &estoque::tPallet,
        .refused_message =
            std::string("ApplyChanges: ") + name + " ainda não disponível neste servidor",
    };
  };
  const std::vector<frame::DeltaEntry> accepted = {
      {.name = "tPallet",
       .query = &estoque::tPallet,
       .before = [](db::Connection& db, const frame::Table& t,
                    frame::CallContext&) { pallet_commands(db, t); }},
      {.name = "tEnderecamentoCaixa",
       .query = &estoque::tEnderecamentoCaixa,
       .before = company_first},
      {.name = "tEnderecamentoPallet",
       .query = &estoque::tEnderecamentoPallet,
       .before = company_first},
      not_yet("tInventario"),
      not_yet("tInventarioCodBar"),
      {.name = "tEtiquetaProduto", .query = &estoque::tEtiquetaProduto},
      {.name = "tEtiquetasNoPallet", .query = &estoque::tEtiquetasNoPallet},
  };
  frame::apply_delta_list(connection_, delta_list.argument, accepted,
                          frame::DeltaPolicy{.unknown_entry_message = "ID de Tabela não encontrado",
                                             .raise_again = false},
                          call);
}

}  // namespace services
