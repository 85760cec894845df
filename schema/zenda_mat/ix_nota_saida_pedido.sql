-- A customer order's outgoing invoices are found without a scan.
CREATE INDEX zenda_mat.ix_nota_saida_pedido ON zenda_mat.nota_saida (SEQUENCIAL_PEDIDO);
