-- Open pallets not yet stored at an address (the ones the receiving dock
-- fills) are found without reading every pallet.
CREATE INDEX zenda_pcp.ix_pallet_endereco_situacao ON zenda_pcp.pallet (ID_ENDERECO_ALMOXARIFADO, SITUACAO);
