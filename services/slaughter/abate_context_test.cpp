// TAbate's reference data and line context over HTTP.
#include "services/slaughter/abate_test_fixture.h"
#include "web/session_manager.h"

namespace {

using abate_test::AbateTest;
using Strings = std::vector<std::string>;

// Terminal CALHA01 of company 1 has two scale items. Item 10 has its own scale and port. Item 11
// is marked PADRAO and has no scale or port, but has a buffer size. SEMBALANCA has no items.
const char* const kTerminalSettings = R"SQL(
INSERT INTO zenda_pcp.balanca (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, POSICAO_INICIO_PESO, TAMANHO_PESO, CASAS_DECIMAIS_PESO) VALUES (1, 'Toledo 9091', 'T', 4, 6, 1);
INSERT INTO zenda_pcp.parametro_balanca (ID_PARAMETRO_BALANCA, NOME_ESTACAO, CODIGO_EMPRESA, BALANCA, PORTA, BITS_DADOS, PORTA_LEITOR) VALUES (1, 'CALHA01', 1, 'Genérica', 'COM1', 8, 'COM3');
INSERT INTO zenda_pcp.parametro_balanca_item (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, PADRAO, PORTA, IP) VALUES (10, 1, 1, 0, 'COM2', '10.0.0.10');
INSERT INTO zenda_pcp.parametro_balanca_item (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, PADRAO, PORTA, IP, TAMANHO_BUFFER) VALUES (11, 1, NULL, 1, NULL, '10.0.0.11', 64);
INSERT INTO zenda_pcp.parametro_balanca (ID_PARAMETRO_BALANCA, NOME_ESTACAO, CODIGO_EMPRESA, BALANCA, PORTA) VALUES (2, 'SEMBALANCA', 1, 'Genérica', 'COM5')
)SQL";

// Pins the parameter tables' column counts, 19 and 25, so any column added to or dropped from
// those queries shows here.
TEST_F(AbateTest, ParametrosPerCompany) {
  auto list = tables("GetParametros/1");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "tParamCalha");
  EXPECT_EQ(list[1].name, "tParamClassificacao");
  EXPECT_EQ(list[0].table.fields.size(), 19u);
  EXPECT_EQ(column(list[0].table, "METODO_IDENTIFICA_ANIMAL_ABATE"), Strings{"S"});
  EXPECT_EQ(column(list[0].table, "LAYOUT_ATIVO"), Strings{"0"});  // the badge template's flag
  EXPECT_EQ(column(list[0].table, "TIPO_SEQUENCIA_ABATE"), Strings{"D"});
  EXPECT_EQ(list[1].table.fields.size(), 25u);
  EXPECT_EQ(column(list[1].table, "QUANTIDADE_ETIQUETAS"), Strings{"1"});  // none set: one
  EXPECT_EQ(column(table("GetParametros/2", "tParamClassificacao"), "QUANTIDADE_ETIQUETAS"),
            Strings{"2"});
  // No classification-label template: no classification row.
  EXPECT_EQ(table("GetParametros/4", "tParamClassificacao").rows.size(), 0u);
  // The rail parameters still come back for that company.
  EXPECT_EQ(table("GetParametros/4", "tParamCalha").rows.size(), 1u);
}

TEST_F(AbateTest, TerminalSettingsPickTheScaleAskedForThenTheDefault) {
  auto conn = database.connect();
  test_support::run_sql(*conn, kTerminalSettings);
  const auto item = table("GetParametrosTerminal/1/CALHA01/10", "tParametroTerminal");
  ASSERT_EQ(item.rows.size(), 1u);
  // 97 pins the width of the joined terminal, item and scale row.
  EXPECT_EQ(item.fields.size(), 97u);
  EXPECT_EQ(column(item, "ID_PARAMETRO_BALANCA_ITEM"), Strings{"10"});
  EXPECT_EQ(column(item, "PORTA"), Strings{"COM2"});    // the scale's own value wins
  EXPECT_EQ(column(item, "BITS_DADOS"), Strings{"8"});  // else the terminal's
  EXPECT_EQ(column(item, "NOME_MODELO_BALANCA"), Strings{"Toledo 9091"});
  EXPECT_EQ(column(item, "ROTINA"), Strings{"T"});
  // Item 10 has no buffer size and reads 0.
  EXPECT_EQ(column(item, "TAMANHO_BUFFER"), Strings{"0"});

  // Same session, item 0: the condition of the first call is gone.
  const auto fallback = table("GetParametrosTerminal/1/CALHA01/0", "tParametroTerminal");
  ASSERT_EQ(fallback.rows.size(), 1u);
  // The default item 11 is picked, and its id comes under ID_PARAMETRO_BALANCA_ITEM_1.
  EXPECT_EQ(column(fallback, "ID_PARAMETRO_BALANCA_ITEM_1"), Strings{"11"});
  // Item 11 has no port and no scale, so port and model come from the terminal's own row.
  EXPECT_EQ(column(fallback, "PORTA"), Strings{"COM1"});
  EXPECT_EQ(column(fallback, "NOME_MODELO_BALANCA"), Strings{"Genérica"});
  EXPECT_EQ(column(fallback, "ROTINA"), Strings{"G"});
  EXPECT_EQ(column(fallback, "TAMANHO_BUFFER"), Strings{"64"});

  // A terminal without scales still has its row; unknown terminals have none.
  EXPECT_EQ(column(table("GetParametrosTerminal/1/SEMBALANCA/0", "tParametroTerminal"), "PORTA"),
            Strings{"COM5"});
  EXPECT_EQ(table("GetParametrosTerminal/1/NENHUM/0", "tParametroTerminal").rows.size(), 0u);
  // CALHA01 belongs to company 1, so company 2 finds no row.
  EXPECT_EQ(table("GetParametrosTerminal/2/CALHA01/0", "tParametroTerminal").rows.size(), 0u);
}

TEST_F(AbateTest, TabelasInOrderAndTheChosenLineNarrowsTheLines) {
  const auto list = tables("GetTabelas");
  Strings names;
  for (const auto& t : list) names.push_back(t.name);
  EXPECT_EQ(names, (Strings{"tLinhaProducao", "tGenero", "tDestino", "tTipificacao", "tQualidade",
                            "tIdade", "tRaca", "tCamara", "tTrilho", "tProcedencia", "tBanda",
                            "tOcorrenciaQualidade"}));
  EXPECT_EQ(column(*frame::find_table(list, "tBanda"), "BANDA"), (Strings{"A", "B", "AB"}));
  // Active slaughter lines of the user's companies only.
  EXPECT_EQ(column(*frame::find_table(list, "tLinhaProducao"), "ID_LINHA_PRODUCAO"),
            (Strings{"1", "5"}));
  EXPECT_EQ(column(*frame::find_table(list, "tIdade"), "ID_IDADE"), (Strings{"1", "2", "3"}));

  // Each of these line ids is answered with status 500 and the not-found error.
  for (const char* refused : {"2", "3", "4", "99"})
    EXPECT_EQ(call(std::string("SetLinhaProducao/") + refused, 500)["error"],
              "Linha de Produção não encontrada")
        << refused;
  call("SetLinhaProducao/5");
  // SetLinhaProducao writes into the server's session for this session id, which is read directly
  // here.
  const auto session = server.container().sessions().find(session_id);
  ASSERT_NE(session, nullptr);
  frame::SessionData& data = session->data();
  EXPECT_EQ(data.get("id_linha_producao"), "5");
  EXPECT_EQ(data.get("codigo_empresa"), "2");
  // Only the length is checked: a ten-character regional date of the current day.
  EXPECT_EQ(data.get("data_abate").size(), 10u);
  EXPECT_EQ(column(table("GetTabelas", "tLinhaProducao"), "ID_LINHA_PRODUCAO"), Strings{"5"});

  call("SetEscala/4");
  // SetEscala stores the lot id as given.
  EXPECT_EQ(data.get("id_lote_abate"), "4");
}

// The date is sent as dd/mm/yyyy with the slashes percent-encoded. TOTAL_CABECAS is 5 + 5 = 10 on
// each lot. Another day gives no rows, and an ISO date gives a 500.
TEST_F(AbateTest, EscalaOfADay) {
  const auto escala = table("GetEscala/1/25%2F12%2F2026", "qEscala");
  EXPECT_EQ(column(escala, "ID_LOTE_ABATE"), (Strings{"1", "2"}));
  EXPECT_EQ(column(escala, "QUANTIDADE_CABECAS"), (Strings{"5", "5"}));
  EXPECT_EQ(column(escala, "TOTAL_CABECAS"), (Strings{"10", "10"}));
  EXPECT_EQ(column(escala, "PROPRIEDADE_CIDADE"), (Strings{"Cuiabá", "Cuiabá"}));
  EXPECT_EQ(column(escala, "SIGLA_DESTINO"), (Strings{"UE", "MI"}));
  EXPECT_EQ(table("GetEscala/1/26%2F12%2F2026", "qEscala").rows.size(), 0u);
  EXPECT_EQ(call("GetEscala/1/2026-12-25", 500)["error"], "'2026-12-25' is not a valid date");
}

// Lower and upper case name the same sequence, and each call draws a new value. An unknown name,
// an unqualified name or a name with text appended all get the database's sequence error.
TEST_F(AbateTest, SequenceDrawsAValuePerCallAndOnlyFromASequence) {
  const auto first = column(table("GetSequence/zenda_pcp.sq_pallet", "qSequence"), "ID");
  const auto second = column(table("GetSequence/ZENDA_PCP.SQ_PALLET", "qSequence"), "ID");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first, second);
  for (const char* bad : {"zenda_pcp.sq_nada", "sq_pallet", "zenda_pcp.sq_pallet%20FROM%20DUAL--"})
    EXPECT_EQ(call(std::string("GetSequence/") + bad, 500)["error"],
              "ORA-02289: sequence does not exist")
        << bad;
}

TEST_F(AbateTest, SpeciesAndAgesFollowTheGenderAgeList) {
  // Gender 3 lists ages 1 and 2, gender 10 lists age 3; genders 1 and 2 list none.
  EXPECT_EQ(column(table("GetGeneroPorIdade/1/F", "qGeneroPorIdade"), "ID_ESPECIE_GADO"),
            (Strings{"2", "3"}));
  EXPECT_EQ(column(table("GetGeneroPorIdade/3/F", "qGeneroPorIdade"), "ID_ESPECIE_GADO"),
            Strings{"2"});
  EXPECT_EQ(column(table("GetGeneroPorIdade/1/M", "qGeneroPorIdade"), "ID_ESPECIE_GADO"),
            Strings{"1"});
  EXPECT_EQ(column(table("GetIdadePorGenero/3", "qIdadePorGenero"), "ID_IDADE"),
            (Strings{"1", "2"}));
  EXPECT_EQ(column(table("GetIdadePorGenero/1", "qIdadePorGenero"), "ID_IDADE"),
            (Strings{"1", "2", "3"}));
  // An unknown species gives no rows.
  EXPECT_EQ(table("GetIdadePorGenero/99", "qIdadePorGenero").rows.size(), 0u);
}

// HEM has a null ATIVO, which counts as active. OFF is inactive, and the third motive is hidden on
// the rail. So the rail lists only HEM, with its description cut to 20 characters.
TEST_F(AbateTest, MotivesOfTheRailAndAllMotives) {
  auto conn = database.connect();
  test_support::run_sql(*conn, R"SQL(
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, VISIB_CALHA, ATIVO) VALUES ('HEM', 'Hematoma profundo na paleta dianteira', 1, NULL);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, VISIB_CALHA, ATIVO) VALUES ('OFF', 'Inativo', 1, 0);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, VISIB_CALHA, ATIVO) VALUES ('I#D.I.A.', 'Idade', 0, 1)
)SQL");
  const auto rail = table("GetMotivoDesclassificacao/CAL", "qBuscaMotivoDesclassificacao");
  EXPECT_EQ(column(rail, "DESCRICAO_MOTIVO"), Strings{"HEM - Hematoma profundo na"});
  // Any control point other than CAL gets no motives.
  EXPECT_EQ(table("GetMotivoDesclassificacao/FIN", "qBuscaMotivoDesclassificacao").rows.size(), 0u);
  // The full list ignores its date argument and returns all three rows, inactive and hidden ones
  // included.
  EXPECT_EQ(table("GetMotivosDesclassificacao/qualquer", "tMotivoDesclassificacao").rows.size(),
            3u);
}

}  // namespace
