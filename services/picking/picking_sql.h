// SQL pieces the picking statements share: how readings count as units and
// how closing occurrences add to them.
#pragma once

#include <string>

namespace services::picking {

// Reading units of the readings `lu` of the items `iu` that satisfy `where`:
// lot quantities for products counted by lot ('L', a null quantity counts 1),
// one per reading otherwise. Null when there is no reading.
inline std::string unidades_lidas(const std::string& where) {
  return "(SELECT SUM(DECODE(pu.forma_movimentacao, 'L', NVL(lu.quantidade, 1), 1))\n"
         "   FROM zenda_ven.separacao_item iu, zenda_ven.separacao_item_leitura lu,\n"
         "        zenda_ven.produto pu\n"
         "  WHERE lu.id_separacao_item = iu.id_separacao_item\n"
         "    AND pu.sequencial_produto(+) = iu.sequencial_produto\n"
         "    AND " +
         where + ")";
}

// Quantities of the occurrences `ou` whose type closes the item.
inline std::string ocorrencias_encerradas(const std::string& where) {
  return "(SELECT SUM(ou.quantidade)\n"
         "   FROM zenda_ven.separacao_ocorrencia ou, zenda_ven.v_separacao_ocorrencias vu\n"
         "  WHERE vu.codigo_ocorrencia = ou.codigo_ocorrencia AND vu.encerra_item = 'S'\n"
         "    AND " +
         where + ")";
}

// Picked units: reading units plus closing occurrences; `none` when there is
// no reading at all (occurrences alone never count).
inline std::string unidades_separadas(const std::string& itens, const std::string& ocorrencias,
                                      const std::string& none) {
  const std::string lidas = unidades_lidas(itens);
  return "CASE WHEN " + lidas + " IS NULL THEN " + none + "\n ELSE " + lidas + " + NVL(" +
         ocorrencias_encerradas(ocorrencias) + ", 0) END";
}

}  // namespace services::picking
