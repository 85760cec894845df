-- The deboning weighings of a production-order row.
CREATE INDEX zenda_pec.ix_pesagem_desossa_ordem ON zenda_pec.pesagem_desossa (ID_ORDEM_PRODUCAO);
