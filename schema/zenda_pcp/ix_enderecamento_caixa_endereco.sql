-- The boxes addressed at an address are listed without a scan.
CREATE INDEX zenda_pcp.ix_enderecamento_caixa_endereco ON zenda_pcp.enderecamento_caixa (ID_ENDERECO_ALMOXARIFADO);
