-- An order's invoices are found without a scan.
CREATE INDEX zenda_fis.ix_nota_fiscal_saida_pedido ON zenda_fis.nota_fiscal_saida (SEQUENCIAL_PEDIDO);
