// TMarvane's statements (Oracle SQL).
#include "services/general/t_marvane_queries.h"

namespace services::marvane {

namespace {

using db::DataType;

// A column of a queue table: written by INSERT, and the row's identifier
// when `key`.
frame::FieldDef queue_column(const char* name, DataType type, int size, bool key = false) {
  // Flags other than the designated ones keep their defaults; in_update makes the column part of
  // the INSERT.
  frame::FieldDef f{.name = name, .type = type, .size = size};
  f.in_update = true;
  // Only the identifier column gets in_key and in_where, so it alone picks out the row in the
  // statements built from this definition.
  f.in_key = f.in_where = key;
  return f;
}

}  // namespace

// zenda.empresas_permitidas holds one row per database user and company; the
// connected user's rows are the ones that count.
const frame::QueryDef qEmpresa{
    .name = "qEmpresa",
    .sql =
        "select e.codigo_empresa, e.razao_social,\n"
        "       to_char(e.codigo_empresa,'FM00')|| ' - ' || e.nome_fantasia nome_fantasia\n"
        "  from zenda.empresas_permitidas t\n"
        "  join zenda_fis.empresa e on e.codigo_empresa = t.codigo_empresa\n"
        " where t.usuario = USER",
    .fields = {{.name = "CODIGO_EMPRESA", .type = DataType::Integer, .size = 38},
               {.name = "RAZAO_SOCIAL", .type = DataType::Text, .size = 60},
               {.name = "NOME_FANTASIA", .type = DataType::Text, .size = 66}},
};

// All 19 selected columns are declared in the same order as the select list and are writable.
// ID_NOTIFICACAO is the key. cached_updates is set, so new rows are kept in the table and written
// when its cached changes are applied.
const frame::QueryDef tNotificacao{
    .name = "tNotificacao",
    .sql =
        "select ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,\n"
        "       TABELA, CHAVE, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, DATA_ENVIO,\n"
        "       MSG_ERRO, TIPO_MINE, CODIGO_EMPRESA, TENTATIVA, NOTIFICACAO_EXPIRADA, PRIORIDADE\n"
        "  from zenda.notificacao",
    .fields =
        {
            queue_column("ID_NOTIFICACAO", DataType::Integer, 38, true),
            queue_column("ID_PROCESSO_NOTIFICACAO", DataType::Integer, 38),
            queue_column("DATA_CRIACAO", DataType::DateTime, 0),
            queue_column("USUARIO_CRIACAO", DataType::Text, 30),
            queue_column("TIPO", DataType::Text, 1),
            queue_column("TABELA", DataType::Text, 60),
            queue_column("CHAVE", DataType::Integer, 38),
            queue_column("REMETENTE", DataType::Text, 250),
            queue_column("DESTINATARIO", DataType::Text, 250),
            queue_column("ASSUNTO", DataType::Text, 250),
            queue_column("MENSAGEM", DataType::Text, 4000),
            queue_column("ENVIADO", DataType::Integer, 1),
            queue_column("DATA_ENVIO", DataType::DateTime, 0),
            queue_column("MSG_ERRO", DataType::Text, 1024),
            queue_column("TIPO_MINE", DataType::Text, 30),
            queue_column("CODIGO_EMPRESA", DataType::Integer, 38),
            queue_column("TENTATIVA", DataType::Integer, 38),
            queue_column("NOTIFICACAO_EXPIRADA", DataType::Integer, 1),
            queue_column("PRIORIDADE", DataType::Integer, 1),
        },
    .update_table = "zenda.notificacao",
    .cached_updates = true,
};

// ANEXO is declared as a blob with size 0, like the date columns. ID_NOTIFICACAO holds the queue
// row's identifier, and ID_NOTIFICACAO_ANEXO is the key.
const frame::QueryDef tNotificacaoAnexo{
    .name = "tNotificacaoAnexo",
    .sql =
        "select ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO\n"
        "  from zenda.notificacao_anexo",
    .fields =
        {
            queue_column("ID_NOTIFICACAO_ANEXO", DataType::Integer, 38, true),
            queue_column("ID_NOTIFICACAO", DataType::Integer, 38),
            queue_column("ANEXO", DataType::Blob, 0),
            queue_column("NOME_ARQUIVO", DataType::Text, 100),
        },
    .update_table = "zenda.notificacao_anexo",
    .cached_updates = true,
};

}  // namespace services::marvane
