-- An address's latest block is found without a scan.
CREATE INDEX zenda_mat.ix_historico_bloqueio_endereco ON zenda_mat.historico_bloqueio_endereco (ID_ENDERECO_ALMOXARIFADO, DATA);
