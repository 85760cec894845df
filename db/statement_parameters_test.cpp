// Parameter names of stored statements, as a label template's query has them.
#include "db/statement_parameters.h"

#include <gtest/gtest.h>

#include "db/error.h"

namespace {

TEST(StatementParameters, NamesInOrderOfFirstAppearance) {
  struct Case {
    const char* id;
    const char* sql;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"none", "select 1 from dual", {}},
      {"order-of-first-appearance",
       "select * from zenda_pec.registro_abate r where r.empresa = :empresa\n"
       " and r.data_abate = :data_abate and r.cracha = :Cracha and r.empresa2 = :EMPRESA",
       {"empresa", "data_abate", "Cracha"}},
      {"first-spelling-kept", "where a = :Numero_Caixa or b = :NUMERO_CAIXA", {"Numero_Caixa"}},
      // Colons in literals, quoted names and comments are the template
      // author's text, not parameters; ":=" and times are not either.
      {"not-in-literals-or-comments",
       "select ':falso', \"A:B\", to_char(sysdate, 'hh24:mi:ss') -- :comentario\n"
       " from dual /* :bloco */ where x = :real and y := 1",
       {"real"}},
      {"adjacent-to-symbols", "where (a=:p1)and b in(:p2,:p3)||:p1", {"p1", "p2", "p3"}},
      {"marker-left-in-text", "where pedido in ([[in_pedidos]] :id_separacao)", {"id_separacao"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(db::statement_parameters(c.sql), c.names);
  }
}

TEST(StatementParameters, UnterminatedLiteralFails) {
  EXPECT_THROW(db::statement_parameters("where a = ':x"), db::Error);
  EXPECT_THROW(db::statement_parameters("where a = :x /* open"), db::Error);
}

}  // namespace
