-- A receiving order's entry forms are found without a scan.
CREATE INDEX zenda_ven.ix_recepcao_forma_entrada_ordem ON zenda_ven.recepcao_forma_entrada (ID_RECEPCAO_PRODUTO);
