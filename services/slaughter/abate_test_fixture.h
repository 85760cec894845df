// Test fixture of the slaughter module: a test plant database with a small
// slaughter day (25/12/2026) for three companies with different badge
// layouts, a server over it, and calls that decode result lists.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace abate_test {

// Companies: 1 badge = number + ddmmyyyy; 2 halves apart with layout "C":
// number + one character + ddmmyyyy; 3 halves apart, other layout: number +
// ddmmyyyy + one character; 4 has no classification-label template.
inline constexpr const char* kSlaughterDay = R"SQL(
INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('TARVOS', 1);
INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('TARVOS', 2);
INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('TARVOS', 3);
INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('OUTRO', 9);
INSERT INTO zenda.config_zenda (ID_CONFIG_ZENDA, BUSCAR_SEQ_RASTREABILIDADE, TIPO_SEQUENCIA_ABATE) VALUES (1, 1, 'D');
INSERT INTO zenda_ven.layout_exp (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT) VALUES (10, 'Classificação', 1, 1);
INSERT INTO zenda_ven.layout_exp (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT) VALUES (11, 'Crachá', 0, 1);
INSERT INTO zenda_pec.parametros (CODIGO_EMPRESA, METODO_IDENTIFICA_ANIMAL_ABATE, UTILIZA_DESCLASSIFICACAO_BANDA, ID_LAYOUT_ETQ_IDENTIFICA_ABATE, LAYOUT_ETIQUETA_CLASSIFICACAO, QUANTIDADE_ETIQUETAS, TOLERANCIA_MES, UTILIZA_TOLERANCIA_DESCL_IDADE, PONTO_DESCLASS_CRONOLOGIA, CADASTRAR_GTA_LOTE_ABATE, UTILIZA_CLASS_AUTO_CARCACA) VALUES (1, 'S', 0, 11, 10, NULL, 2, 1, 'CRO', 0, 0);
INSERT INTO zenda_pec.parametros (CODIGO_EMPRESA, METODO_IDENTIFICA_ANIMAL_ABATE, UTILIZA_DESCLASSIFICACAO_BANDA, ID_LAYOUT_ETQ_IDENTIFICA_ABATE, LAYOUT_ETIQUETA_CLASSIFICACAO, QUANTIDADE_ETIQUETAS, CADASTRAR_GTA_LOTE_ABATE) VALUES (2, 'C', 1, NULL, 10, 2, 1);
INSERT INTO zenda_pec.parametros (CODIGO_EMPRESA, METODO_IDENTIFICA_ANIMAL_ABATE, UTILIZA_DESCLASSIFICACAO_BANDA, LAYOUT_ETIQUETA_CLASSIFICACAO) VALUES (3, 'B', 1, 10);
INSERT INTO zenda_pec.parametros (CODIGO_EMPRESA, METODO_IDENTIFICA_ANIMAL_ABATE, UTILIZA_DESCLASSIFICACAO_BANDA, LAYOUT_ETIQUETA_CLASSIFICACAO) VALUES (4, 'S', 0, NULL);
INSERT INTO zenda_pcp.linha_producao (ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, TIPO_PROCESSO, ATIVA) VALUES (1, 'Abate 1', 1, 'M', 1);
INSERT INTO zenda_pcp.linha_producao (ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, TIPO_PROCESSO, ATIVA) VALUES (2, 'Desossa 1', 1, 'D', 1);
INSERT INTO zenda_pcp.linha_producao (ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, TIPO_PROCESSO, ATIVA) VALUES (3, 'Abate parada', 1, 'M', 0);
INSERT INTO zenda_pcp.linha_producao (ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, TIPO_PROCESSO, ATIVA) VALUES (4, 'Abate de outra empresa', 9, 'M', 1);
INSERT INTO zenda_pcp.linha_producao (ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, TIPO_PROCESSO, ATIVA) VALUES (5, 'Abate filial', 2, 'M', 1);
INSERT INTO zenda_pec.especie_gado (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ATIVO) VALUES (1, 'Boi', 'M', 1, 1);
INSERT INTO zenda_pec.especie_gado (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ATIVO) VALUES (2, 'Vaca', 'F', 2, 1);
INSERT INTO zenda_pec.especie_gado (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ATIVO) VALUES (3, 'Novilha', 'F', 3, 1);
INSERT INTO zenda_pec.especie_gado (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ATIVO) VALUES (10, 'Touro', 'M', 10, 1);
INSERT INTO zenda_pec.idade (ID_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM, CODIGO_IDADE) VALUES (1, 'Até 12 meses', 0, 12, 'D');
INSERT INTO zenda_pec.idade (ID_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM, CODIGO_IDADE) VALUES (2, '13 a 23 meses', 13, 23, '2D');
INSERT INTO zenda_pec.idade (ID_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM, CODIGO_IDADE) VALUES (3, '24 a 36 meses', 24, 36, '4D');
INSERT INTO zenda_pec.genero_idade (ID_GENERO, ID_IDADE) VALUES (3, 1);
INSERT INTO zenda_pec.genero_idade (ID_GENERO, ID_IDADE) VALUES (3, 2);
INSERT INTO zenda_pec.genero_idade (ID_GENERO, ID_IDADE) VALUES (10, 3);
INSERT INTO zenda_pec.raca (ID_RACA, DESCRICAO, CODIGO_RACA) VALUES (2, 'Nelore', 'NEL');
INSERT INTO zenda_pec.destino_abate (ID_DESTINO_ABATE, SIGLA, DESCRICAO, UTILIZA_CRONOLOGIA, FORMA_CLASSIFICACAO_CRONOLOGIA, ATIVO) VALUES (1, 'MI', 'Mercado interno', 0, 'M', 1);
INSERT INTO zenda_pec.destino_abate (ID_DESTINO_ABATE, SIGLA, DESCRICAO, UTILIZA_CRONOLOGIA, FORMA_CLASSIFICACAO_CRONOLOGIA, ATIVO) VALUES (2, 'UE', 'União Europeia', 1, 'M', 1);
INSERT INTO zenda_ven.entidade (CODIGO_ENTIDADE, NOME) VALUES (701, 'Produtor Um');
INSERT INTO zenda_pec.propriedade_rural (ID_PROPRIEDADE_RURAL, NOME, CEP) VALUES (801, 'Fazenda Boa Vista', '78000000');
INSERT INTO zenda_fin.cep (CEP, CODIGO_CIDADE) VALUES ('78000000', 1);
INSERT INTO zenda_fin.cidade (CODIGO_CIDADE, NOME, UF) VALUES (1, 'Cuiabá', 'MT');
INSERT INTO zenda_pec.ordem_compra_gado (ID_ORDEM_COMPRA_GADO, NUMERO, CODIGO_EMPRESA, CODIGO_ENTIDADE, ID_PROPRIEDADE_RURAL) VALUES (1, 5001, 1, 701, 801);
INSERT INTO zenda_pec.ordem_compra_gado (ID_ORDEM_COMPRA_GADO, NUMERO, CODIGO_EMPRESA, CODIGO_ENTIDADE, ID_PROPRIEDADE_RURAL) VALUES (2, 5002, 2, 701, 801);
INSERT INTO zenda_pec.ordem_compra_gado (ID_ORDEM_COMPRA_GADO, NUMERO, CODIGO_EMPRESA, CODIGO_ENTIDADE, ID_PROPRIEDADE_RURAL) VALUES (3, 5003, 3, 701, 801);
INSERT INTO zenda_pec.lote_abate (ID_LOTE_ABATE, DATA, SEQUENCIA, NUMERO_LOTE, ID_DESTINO_ABATE, ID_ORDEM_COMPRA_GADO) VALUES (1, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 1, '0001', 2, 1);
INSERT INTO zenda_pec.lote_abate (ID_LOTE_ABATE, DATA, SEQUENCIA, NUMERO_LOTE, ID_DESTINO_ABATE, ID_ORDEM_COMPRA_GADO) VALUES (2, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 2, '0002', 1, 1);
INSERT INTO zenda_pec.lote_abate (ID_LOTE_ABATE, DATA, SEQUENCIA, NUMERO_LOTE, ID_DESTINO_ABATE, ID_ORDEM_COMPRA_GADO) VALUES (3, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 1, '0003', 2, 2);
INSERT INTO zenda_pec.lote_abate (ID_LOTE_ABATE, DATA, SEQUENCIA, NUMERO_LOTE, ID_DESTINO_ABATE, ID_ORDEM_COMPRA_GADO) VALUES (4, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 1, '0004', 2, 3);
INSERT INTO zenda_pec.lote_abate_curral (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (1, 1, 1, 1, 2);
INSERT INTO zenda_pec.lote_abate_curral (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (2, 1, 1, 2, 3);
INSERT INTO zenda_pec.lote_abate_curral (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (3, 2, 2, 1, 5);
INSERT INTO zenda_pec.lote_abate_curral (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (4, 3, 3, 1, 4);
INSERT INTO zenda_pec.item_recebimento_gado (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, ID_GTA) VALUES (1, 1, 1);
INSERT INTO zenda_pec.gta (ID_GTA, NUMERO_GTA, ID_LOTE_ABATE, DESCLASSIFICADO) VALUES (1, 'G-1', NULL, 0);
INSERT INTO zenda_pec.gta (ID_GTA, NUMERO_GTA, ID_LOTE_ABATE, DESCLASSIFICADO) VALUES (2, 'G-2', 3, 0);
INSERT INTO zenda_pec.dia (ID_DIA, ID_GTA, NUMERO_DIA, SEXO, IDADE_MESES, ID_RACA) VALUES (1, 1, '105350000001001', 'M', 30, 2);
INSERT INTO zenda_pec.dia (ID_DIA, ID_GTA, NUMERO_DIA, SEXO, IDADE_MESES, ID_RACA) VALUES (2, 2, '105350000007007', 'F', 18, 2);
INSERT INTO zenda_pec.dia (ID_DIA, ID_GTA, NUMERO_DIA, SEXO, DATA_NASCIMENTO, ID_RACA) VALUES (3, 1, '105350000002002', 'F', TRUNC(SYSDATE) - 615, NULL);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_IDADE, ID_ESPECIE, NUMERO_BRINCO, CLASSIFICADO, DATA_CLASSIFICACAO, CODIGO_EMPRESA, ID_DESTINO_ABATE) VALUES (1, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 1, 1, '123', 'M', 3, 1, '105350000001001', 1, TO_DATE('25/12/2026 08:00', 'DD/MM/YYYY HH24:MI'), 1, 2);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_IDADE, ID_ESPECIE, NUMERO_BRINCO, CLASSIFICADO, DATA_CLASSIFICACAO, CODIGO_EMPRESA) VALUES (2, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 2, 1, '1234', 'F', NULL, 2, 'SB', 1, TO_DATE('25/12/2026 09:00', 'DD/MM/YYYY HH24:MI'), 1);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_ESPECIE, NUMERO_BRINCO, CLASSIFICADO, CODIGO_EMPRESA) VALUES (3, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 1, 3, '123/1', 'M', 1, 'NR', 0, 2);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_ESPECIE, NUMERO_BRINCO, CLASSIFICADO, CODIGO_EMPRESA) VALUES (4, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 2, 3, '1234', 'M', 1, 'SB', 0, 2);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_ESPECIE, CLASSIFICADO, CLASSIFICADO_BANDA_B, CODIGO_EMPRESA, DATA_CLASSIFICACAO) VALUES (5, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 2, 4, '77', 'M', 1, 1, 0, 3, TO_DATE('25/12/2026 07:00', 'DD/MM/YYYY HH24:MI'));
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_ESPECIE, CLASSIFICADO, CODIGO_EMPRESA) VALUES (6, TO_DATE('25/12/2026', 'DD/MM/YYYY'), 1, 4, '78', 'F', 2, 0, 3);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_ESPECIE, NUMERO_BRINCO, CLASSIFICADO, CODIGO_EMPRESA) VALUES (7, TO_DATE('24/12/2026', 'DD/MM/YYYY'), 1, 1, '123', 'M', 1, '105350000009009', 0, 1)
)SQL";

inline std::string config_for(const test_support::TestDatabase& database) {
  return "[Server]\nDatabase=" + std::string(test_support::kTestAlias) + "\n[Databases]\n" +
         test_support::kTestAlias + "=" + database.path() + "\n";
}

class AbateTest : public ::testing::Test {
 protected:
  AbateTest() {
    auto conn = database.connect();
    test_support::run_sql(*conn, kSlaughterDay);
  }

  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(), config_for(database)};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
  httplib::Headers session;
  std::string session_id;

  // Calls a method of TAbate; the first call opens the session.
  nlohmann::json call(const std::string& path, int expected_status = 200) {
    auto r = client->Get(("/datasnap/rest/TAbate/" + path).c_str(), session);
    return answer(r, path, expected_status);
  }
  nlohmann::json post(const std::string& path, const std::string& body, int expected_status = 200) {
    auto r =
        client->Post(("/datasnap/rest/TAbate/" + path).c_str(), session, body, "application/json");
    return answer(r, path, expected_status);
  }
  // The result list of a call, decoded.
  frame::TableList tables(const std::string& path) {
    const nlohmann::json body = call(path);
    if (!body.contains("result")) return {};
    // Ordered: the list's member order is the order of the tables.
    const auto container = nlohmann::ordered_json::parse(last_body_)["result"][0];
    return frame::table_list_from_json(container, frame::CodecLimits{});
  }
  // The only (or named) table of a call.
  frame::Table table(const std::string& path, const std::string& name) {
    const auto list = tables(path);
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path << " has no " << name;
    return t ? *t : frame::Table{};
  }
  // A column of every row, as text ("" for null).
  static std::vector<std::string> column(const frame::Table& t, const std::string& field) {
    std::vector<std::string> values;
    const int i = t.field_index(field);
    EXPECT_GE(i, 0) << field;
    if (i < 0) return values;
    for (const auto& row : t.rows) {
      const db::Value& v = row.current[static_cast<std::size_t>(i)];
      values.push_back(v.is_null() ? "" : v.as_text());
    }
    return values;
  }

 private:
  std::string last_body_;

  nlohmann::json answer(const httplib::Result& r, const std::string& path, int expected_status) {
    EXPECT_TRUE(r) << path;
    if (!r) return nlohmann::json();
    if (session.empty()) {
      session_id = test_support::session_of(r);
      session = {{"Pragma", "dssession=" + session_id}};
    }
    EXPECT_EQ(r->status, expected_status) << path << " " << r->body;
    last_body_ = r->body;
    return nlohmann::json::parse(r->body, nullptr, false);
  }
};

}  // namespace abate_test
