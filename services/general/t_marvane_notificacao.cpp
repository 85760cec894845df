// TMarvane: the notification queue. A terminal posts one notification as a
// JSON object; it is stored as a queue row marked not sent (and an attachment
// row when a file comes with it) in one transaction, for the sender outside
// this server to deliver.
#include <nlohmann/json.hpp>

#include <cctype>

#include "db/ascii_case.h"
#include "frame/base64.h"
#include "frame/change_applier.h"
#include "frame/error.h"
#include "frame/regional.h"
#include "services/general/t_marvane.h"
#include "services/general/t_marvane_queries.h"

namespace services {

namespace marvane {

namespace {

using db::DataType;

// A column of a queue table: written by INSERT, and the row's identifier
// when `key`.
frame::FieldDef queue_column(const char* name, DataType type, int size, bool key = false) {
  frame::FieldDef f{.name = name, .type = type, .size = size};
  f.in_update = true;
  f.in_key = f.in_where = key;
  return f;
}

}  // namespace

const frame::QueryDef& tNotificacao = queries().add({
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
});

const frame::QueryDef& tNotificacaoAnexo = queries().add({
    .name = "tNotificacaoAnexo",
    .sql = "select ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO\n"
           "  from zenda.notificacao_anexo",
    .fields =
        {
            queue_column("ID_NOTIFICACAO_ANEXO", DataType::Integer, 38, true),
            queue_column("ID_NOTIFICACAO", DataType::Integer, 38),
            queue_column("ANEXO", DataType::Blob, 0),
            queue_column("NOME_ARQUIVO", DataType::Text, 100),
        },
    .update_table = "zenda.notificacao_anexo",
});

}  // namespace marvane

namespace {

using nlohmann::ordered_json;

// "yyyy-mm-dd hh:nn:ss", read by position.
db::DateTime date_time_of(const std::string& text) {
  const auto digits = [&](std::size_t at, std::size_t count) {
    int n = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        throw frame::Error("'" + text + "' is not a valid date and time (yyyy-mm-dd hh:nn:ss)",
                           frame::ErrorKind::BadArgument);
      n = n * 10 + (text[i] - '0');
    }
    return n;
  };
  const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    throw frame::Error("'" + text + "' is not a valid date and time (yyyy-mm-dd hh:nn:ss)",
                       frame::ErrorKind::BadArgument);
  return db::DateTime::from_parts(year, month, day, hour, minute, second);
}

// The value of one column from the member of the same name in lower case.
// Number columns require a JSON number (the JSON library's type error
// otherwise); text columns take the text of any value.
db::Value column_value(const frame::FieldDef& field, const ordered_json& mensagem) {
  const auto member = mensagem.find(db::lower(field.name));
  if (member == mensagem.end() || member->is_null()) return {};
  switch (field.type) {
    case db::DataType::Integer:
    case db::DataType::Decimal:
      if (member->is_number_integer()) return member->get<std::int64_t>();
      return member->get<double>();
    case db::DataType::DateTime:
      return date_time_of(member->get<std::string>());
    default:
      return member->is_string() ? member->get<std::string>() : member->dump();
  }
}

// A required text member: missing fails with the JSON library's wording.
std::string required_text(const ordered_json& mensagem, const char* name) {
  const auto member = mensagem.find(name);
  if (member == mensagem.end())
    throw frame::Error(std::string("Value '") + name + "' not found",
                       frame::ErrorKind::BadArgument);
  if (member->is_null()) return {};
  return member->is_string() ? member->get<std::string>() : member->dump();
}

}  // namespace

void TMarvane::store_queue_row(frame::Query& query, std::vector<db::Value> values) {
  // An empty read gives the table its columns; the new row is then stored
  // like any cached change.
  query.add_condition("where 1=2");
  query.open();
  frame::Table& table = query.table();
  table.rows.push_back({frame::RowState::Inserted, std::move(values), {}});
  table.changes = {table.rows.size() - 1};
  frame::apply_cached_updates(connection_.get(), query.def(), table);
}

std::int64_t TMarvane::store_notification(const ordered_json& mensagem) {
  if (!mensagem.is_object())
    throw frame::Error("The notification must be a JSON object", frame::ErrorKind::BadArgument);
  const auto& fields = marvane::tNotificacao.fields;
  std::vector<db::Value> row;
  row.reserve(fields.size());
  for (const auto& field : fields) row.push_back(column_value(field, mensagem));
  const auto set = [&](const char* column, db::Value value) {
    for (std::size_t c = 0; c < fields.size(); ++c)
      if (fields[c].name == column) row[c] = std::move(value);
  };
  const auto id = static_cast<std::int64_t>(NextVal("ZENDA.SQ_NOTIFICACAO"));
  set("ID_NOTIFICACAO", id);
  // The creation time as the utilities show it, read back in the same format.
  const std::string created = GetTimeStamp();
  const auto created_at = frame::parse_datetime(created, context_.settings.regional);
  if (!created_at) throw frame::Error("'" + created + "' is not a valid date and time");
  set("DATA_CRIACAO", *created_at);
  set("USUARIO_CRIACAO", db::upper(connection_->user_name()));
  set("ENVIADO", 0);
  store_queue_row(query(marvane::tNotificacao), std::move(row));

  const std::string file = required_text(mensagem, "upload_file");
  const std::string file_name = required_text(mensagem, "nome_arquivo");
  if (!file.empty() && file_name.empty()) throw frame::Error("Informar o nome do arquivo anexado");
  if (file.empty() && !file_name.empty())
    throw frame::Error("O conteudo do arquivo \"" + file_name + "\" nao foi enviado");
  if (!file.empty()) {
    db::Blob anexo{frame::base64_decode(file)};  // before a sequence value is drawn for it
    const auto anexo_id = static_cast<std::int64_t>(NextVal("ZENDA.SQ_NOTIFICACAO_ANEXO"));
    store_queue_row(query(marvane::tNotificacaoAnexo), {anexo_id, id, std::move(anexo), file_name});
  }
  return id;
}

ordered_json TMarvane::updateNotificacao(const ordered_json& mensagem, frame::CallContext& call) {
  ordered_json answer = ordered_json::object();
  db::Connection* db = nullptr;
  try {
    db = &connection_.get();
    db->start_transaction();
    const std::int64_t id = store_notification(mensagem);
    db->commit();
    answer["status"] = "OK";
    answer["message"] = "";
    answer["id_notificaoo"] = std::to_string(id);
  } catch (const std::exception& e) {
    if (db) db->rollback_all();
    // Answered, not raised: the terminal reads the outcome from the object.
    answer = ordered_json{{"status", "Erro"}, {"message", frame::message_of(e)}};
    call.mark_failed(frame::message_of(e));
  }
  return answer;
}

}  // namespace services
