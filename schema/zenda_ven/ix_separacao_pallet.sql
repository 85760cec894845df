-- The carts of a pallet are read without a scan.
CREATE INDEX zenda_ven.ix_separacao_pallet ON zenda_ven.separacao (ID_PALLET);
