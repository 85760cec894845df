-- A pallet's addressing history is found without a scan.
CREATE INDEX zenda_pcp.ix_enderecamento_pallet_pallet ON zenda_pcp.enderecamento_pallet (ID_PALLET);
