// TAbate: weight and cold loss. After chilling a half is weighed again at a
// terminal past the chambers; the server gives the half's slaughter data and
// earlier re-weighings, stores the new ones, and reports a line's day of
// re-weighings with the loss against the slaughter weight.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"
#include "services/slaughter/abate_entries.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

using db::DataType;

// Columns are the table's own; rows are located by its key.
const frame::QueryDef& qQuebraPesoAbate = abate::queries().add({
    .name = "qQuebraPesoAbate",
    .sql =
        "SELECT q.ID_QUEBRA_PESO_ABATE, q.ID_LINHA_PRODUCAO, q.DATA_ABATE, q.ID_REGISTRO_ABATE,\n"
        "       q.BANDA, q.PESO, q.TARA, q.USUARIO, q.DATA_PESAGEM, q.ETIQUETA_LIDA\n"
        "  FROM zenda_pcp.quebra_peso_abate q\n"
        " WHERE q.id_registro_abate = :ID_REGISTRO_ABATE AND q.banda = :BANDA\n"
        " ORDER BY q.id_quebra_peso_abate",
    .update_table = "ZENDA_PCP.QUEBRA_PESO_ABATE",
});

frame::FieldDef weighing_column(const char* name, DataType type, int size = 0, int scale = 0) {
  return {.name = name, .type = type, .size = size, .scale = scale, .in_update = true};
}

// The re-weighings of a label, with the product of the carcass's species.
const frame::QueryDef& qQuebraPesoEtiqueta = abate::queries().add({
    .name = "qQuebraPesoEtiqueta",
    .sql =
        "SELECT Q.ID_QUEBRA_PESO_ABATE, Q.ID_LINHA_PRODUCAO, Q.DATA_ABATE, Q.ID_REGISTRO_ABATE,\n"
        "       Q.BANDA, Q.PESO, Q.TARA, Q.USUARIO, Q.DATA_PESAGEM, Q.ETIQUETA_LIDA,\n"
        "       P.CODIGO_PRODUTO, P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO DESCRICAO_PRODUTO\n"
        "  FROM ZENDA_PCP.QUEBRA_PESO_ABATE Q, ZENDA_PEC.REGISTRO_ABATE R,\n"
        "       ZENDA_PEC.ESPECIE_GADO E, ZENDA_VEN.PRODUTO P\n"
        " WHERE Q.ETIQUETA_LIDA = :NUMERO_ETIQUETA\n"
        "   AND R.ID_REGISTRO_ABATE(+) = Q.ID_REGISTRO_ABATE\n"
        "   AND E.ID_ESPECIE_GADO(+) = R.ID_ESPECIE\n"
        "   AND P.SEQUENCIAL_PRODUTO(+) = E.SEQUENCIAL_PRODUTO\n"
        " ORDER BY Q.ID_QUEBRA_PESO_ABATE",
    .fields = {{.name = "ID_QUEBRA_PESO_ABATE",
                .type = DataType::Integer,
                .in_key = true,
                .in_where = true,
                .in_update = true},
               weighing_column("ID_LINHA_PRODUCAO", DataType::Integer),
               weighing_column("DATA_ABATE", DataType::DateTime),
               weighing_column("ID_REGISTRO_ABATE", DataType::Integer),
               weighing_column("BANDA", DataType::Integer, 1),
               weighing_column("PESO", DataType::Decimal, 12, 3),
               weighing_column("TARA", DataType::Decimal, 12, 3),
               weighing_column("USUARIO", DataType::Text, 30),
               weighing_column("DATA_PESAGEM", DataType::DateTime),
               weighing_column("ETIQUETA_LIDA", DataType::Text, 40),
               {.name = "CODIGO_PRODUTO", .type = DataType::Text, .size = 10, .base = false},
               {.name = "DESCRICAO_PRODUTO", .type = DataType::Text, .size = 263, .base = false}},
    .update_table = "ZENDA_PCP.QUEBRA_PESO_ABATE",
});

// The slaughter data of a half: its weight at the slaughter weighing (PESO1
// is half A) and the tare of the hook used there. A carcass never weighed
// has no row.
const frame::QueryDef& qQuebraFrioAbate = abate::queries().add({
    .name = "qQuebraFrioAbate",
    .sql = "SELECT r.DATA_ABATE, r.SEQUENCIA_ABATE, l.SEQUENCIA, l.NUMERO_LOTE, p.CODIGO_PRODUTO,\n"
           "       p.CODIGO_PRODUTO || ' - ' || p.DESCRICAO DESCRICAO,\n"
           "       p.LIMITE_PESO_MAXIMO, p.LIMITE_PESO_MINIMO, cp.TARA TARA_CARRETILHA,\n"
           "       CASE WHEN :BANDA = 1 THEN cp.PESO1 ELSE cp.PESO2 END PESO_ABATE\n"
           "  FROM zenda_pec.registro_abate r, zenda_pec.lote_abate l,\n"
           "       zenda_pec.carcaca_pesagem cp, zenda_pec.especie_gado e, zenda_ven.produto p\n"
           " WHERE r.id_registro_abate = :ID_REGISTRO_ABATE\n"
           "   AND l.id_lote_abate(+) = r.id_lote_abate\n"
           "   AND cp.id_carcaca_pesagem = r.id_carcaca_pesagem\n"
           "   AND e.id_especie_gado = cp.id_especie_gado\n"
           "   AND p.sequencial_produto = e.sequencial_produto",
});

// A line's re-weighings of one day (by the weighing's date, not the
// slaughter's). A half whose slaughter weight is 0 gets no percentage
// rather than failing the whole report on the division.
const frame::QueryDef& qQuebraFrioPesagens = abate::queries().add({
    .name = "qQuebraFrioPesagens",
    .sql = "SELECT x.LOTE, x.SEQUENCIA, x.BANDA,\n"
           "       TO_CHAR(x.W, 'FM999,999,990.000') PESO_ABATE,\n"
           "       TO_CHAR(x.PESO, 'FM999,999,990.000') || ' Kg' PESO_ATUAL,\n"
           "       TO_CHAR(x.W - x.PESO, 'FM999,999,990.000') || ' Kg' VARIACAO_PESO,\n"
           "       CASE WHEN x.W = 0 THEN NULL\n"
           "            ELSE ROUND((x.W - x.PESO) / x.W * 100, 2) END PER_VARIACAO_PESO,\n"
           "       x.DATA_ABATE, TO_CHAR(x.TARA, 'FM999,999,990.000') TARA,\n"
           "       TO_CHAR(x.TARA + x.PESO, 'FM999,999,990.000') PESO_BRUTO_ATUAL,\n"
           "       x.SEQUENCIA_ABATE, x.ID_REGISTRO_ABATE, x.NUMERO_ETIQUETA\n"
           "  FROM (SELECT l.NUMERO_LOTE LOTE, '#' || r.SEQUENCIA_ABATE SEQUENCIA,\n"
           "               CASE WHEN q.BANDA = 1 THEN 'A' ELSE 'B' END BANDA,\n"
           "               CASE WHEN q.BANDA = 1 THEN cp.PESO1 ELSE cp.PESO2 END W,\n"
           "               q.PESO, q.TARA, r.DATA_ABATE, r.SEQUENCIA_ABATE, r.ID_REGISTRO_ABATE,\n"
           "               q.ETIQUETA_LIDA NUMERO_ETIQUETA, q.ID_QUEBRA_PESO_ABATE\n"
           "          FROM zenda_pcp.quebra_peso_abate q, zenda_pec.registro_abate r,\n"
           "               zenda_pec.lote_abate l, zenda_pec.carcaca_pesagem cp\n"
           "         WHERE q.id_linha_producao = :ID_LINHA_PRODUCAO\n"
           "           AND q.data_pesagem >= :DATA_ABATE AND q.data_pesagem < :DATA_ABATE + 1\n"
           "           AND r.id_registro_abate = q.id_registro_abate\n"
           "           AND l.id_lote_abate(+) = r.id_lote_abate\n"
           "           AND cp.id_carcaca_pesagem(+) = r.id_carcaca_pesagem) x\n"
           " ORDER BY x.ID_QUEBRA_PESO_ABATE",
});

// The user name without surrounding blanks and control characters.
std::string trimmed_user(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Rows whose weighing user the terminal set: inserted ones, and changed ones
// whose USUARIO changed.
template <typename F>
void for_each_user_row(const frame::Table& t, F&& f) {
  const int usuario = t.field_index("USUARIO");
  for (const auto& row : t.rows) {
    if (row.state == frame::RowState::Inserted) {
      f(row, usuario < 0 ? db::Value() : row.current[static_cast<std::size_t>(usuario)]);
    } else if (row.state == frame::RowState::Modified && usuario >= 0) {
      const auto u = static_cast<std::size_t>(usuario);
      if (!(row.current[u] == row.original[u])) f(row, row.current[u]);
    }
  }
}

// A re-weighing is signed by the user connected, whatever the terminal
// sends: another name is refused before anything is stored, and an empty
// one is filled in once the rows are written.
void check_weighing_user(db::Connection& connection, const frame::Table& t) {
  const std::string user = connection.user_name();
  for_each_user_row(t, [&](const frame::Row&, const db::Value& sent) {
    const std::string name = sent.is_null() ? std::string() : trimmed_user(sent.as_text());
    if (!name.empty() && !db::iequals(name, user))
      throw frame::Error("Usuário da pesagem (" + name + ") difere do usuário conectado",
                         frame::ErrorKind::BadArgument);
  });
}

void sign_weighings(db::Connection& connection, const frame::Table& t, frame::CallContext&) {
  const int id = t.field_index("ID_QUEBRA_PESO_ABATE");
  if (id < 0) return;
  const std::string user = connection.user_name();
  for_each_user_row(t, [&](const frame::Row& row, const db::Value&) {
    connection.execute(
        "UPDATE zenda_pcp.quebra_peso_abate SET USUARIO = :USUARIO\n"
        " WHERE ID_QUEBRA_PESO_ABATE = :ID_QUEBRA_PESO_ABATE",
        {{"USUARIO", db::Value(user)},
         {"ID_QUEBRA_PESO_ABATE", row.current[static_cast<std::size_t>(id)]}});
  });
}

// The slaughter data joins several tables and has no key of its own: it is
// shown, never written back.
void refuse_changes(db::Connection&, const frame::Table& t) {
  for (const auto& row : t.rows)
    if (row.state != frame::RowState::Unchanged)
      throw frame::Error("ApplyChanges: tQuebraFrioAbate não aceita alterações",
                         frame::ErrorKind::BadArgument);
}

}  // namespace

frame::ResultList TAbate::GetQuebraPesoAbate(const std::string& id_registro_abate,
                                             const std::string& banda) {
  frame::Query& q = query(qQuebraPesoAbate);
  q.set_param_text("ID_REGISTRO_ABATE", id_registro_abate, DataType::Integer,
                   context_.settings.regional);
  q.set_param_text("BANDA", banda, DataType::Integer, context_.settings.regional);
  frame::ResultList result;
  result.add("tQuebraPesoAbate", q);
  return result;
}

frame::ResultList TAbate::GetQuebraFrioAbate(const std::string& id_registro_abate,
                                             const std::string& banda) {
  frame::Query& q = query(qQuebraFrioAbate);
  q.set_param_text("ID_REGISTRO_ABATE", id_registro_abate, DataType::Integer,
                   context_.settings.regional);
  q.set_param_text("BANDA", banda, DataType::Integer, context_.settings.regional);
  frame::ResultList result;
  result.add("tQuebraFrioAbate", q);
  return result;
}

frame::ResultList TAbate::GetQuebraPesoEtiqueta(const std::string& etiqueta) {
  frame::Query& q = query(qQuebraPesoEtiqueta);
  q.set_param("NUMERO_ETIQUETA", etiqueta.empty() ? db::Value() : db::Value(etiqueta));
  frame::ResultList result;
  result.add("tQuebraPesoEtiqueta", q);
  return result;
}

frame::ResultList TAbate::GetQuebraFrioPesagens(double linha_producao_id,
                                                const std::string& data_abate) {
  frame::Query& q = query(qQuebraFrioPesagens);
  q.set_param("ID_LINHA_PRODUCAO", frame::identifier_value(linha_producao_id));
  q.set_param("DATA_ABATE", db::Value(regional_date(data_abate)));
  return frame::ResultList::of(q);
}

std::vector<frame::DeltaEntry> abate::weighing_entries() {
  return {
      frame::DeltaEntry{.name = "tQuebraPesoAbate",
                        .query = &qQuebraPesoAbate,
                        .check = check_weighing_user,
                        .after = sign_weighings},
      frame::DeltaEntry{.name = "tQuebraPesoEtiqueta",
                        .query = &qQuebraPesoEtiqueta,
                        .check = check_weighing_user,
                        .after = sign_weighings},
      frame::DeltaEntry{
          .name = "tQuebraFrioAbate", .query = &qQuebraFrioAbate, .check = refuse_changes},
  };
}

}  // namespace services
