// TPicking.ApplyChanges, everything the picking terminals change, and the
// cart label printed on a queue of the server.
#include "frame/delta_application.h"
#include "frame/labels.h"
#include "services/picking/picking_values.h"
#include "services/picking/t_picking.h"
#include "services/picking/t_picking_queries.h"

namespace services {

// One transaction for the whole list; a failure is shown on the status line
// only (the terminal reads it there) and the body stays an empty result.
void TPicking::ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call) {
  const std::vector<frame::DeltaEntry> accepted = {
      {.name = "tCarrinho", .query = &picking::tCarrinho},
      {.name = "tItensSeparados", .query = &picking::tItensSeparados},
      {.name = "tSeparacaoOcorrencia", .query = &picking::tSeparacaoOcorrencia},
      {.name = "tConferenciaCarrinho", .query = &picking::tConferenciaCarrinho},
      {.name = "tConferenciaItem", .query = &picking::tConferenciaItem},
      {.name = "tListaRessuprimento", .query = &picking::tListaRessuprimento},
      {.name = "tRessuprimentoLeitura", .query = &picking::tRessuprimentoLeitura},
      {.name = "tRessuprimentoOcorrencia", .query = &picking::tRessuprimentoOcorrencia},
      {.name = "tConferenciaPorLeitura", .query = &picking::tConferenciaPorLeitura},
  };
  frame::apply_delta_list(connection_, delta_list.argument, accepted,
                          frame::DeltaPolicy{.unknown_entry_message = {}, .raise_again = false},
                          call);
}

// The cart label is template 0; a plant without it prints nothing.
void TPicking::DoImprimeEtiquetaCarrinho(const std::string& id_carrinho,
                                         const std::string& impressora) {
  db::Connection& db = connection_.get();
  const auto layout =
      frame::read_label_template(db, std::int64_t{0}, frame::TemplateColumns::FirstBodyPresent);
  if (!layout) return;
  frame::LabelQuery data(layout->sql);
  data.bind_first(picking::number_argument(id_carrinho, context_.settings.regional));
  const std::string text = frame::label_text(frame::merge_template(
      db, *layout, data, frame::LabelRows::FirstRow, context_.settings.regional));
  frame::print_label(context_.settings, impressora, text, frame::PrintFailures::AllAsOpen);
}

}  // namespace services
