// An occurrence: a refused inventory read kept for the inventory office's
// review. It is written after the call's rollback, in a transaction of its
// own, so that nothing else of the refused read stays.
#pragma once

#include <cstdint>
#include <string>

#include "db/connection.h"

namespace services::estoque {

struct Ocorrencia {
  std::string mensagem;
  std::string numero_caixa;
  std::string maquina;
  std::int64_t numero_contagem = 0;
  std::int64_t id_contagem_pallet = 0;  // 0: not under a pallet count
  db::Value id_inventario_produto;
};

// Writes the occurrence on its own; a failure to record is ignored, so the
// refusal the terminal gets is never replaced.
void registrar_ocorrencia(db::Connection& db, const Ocorrencia& o) noexcept;

}  // namespace services::estoque
