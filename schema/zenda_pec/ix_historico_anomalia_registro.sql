-- Anomaly lookups and clean-ups go by carcass.
CREATE INDEX zenda_pec.ix_historico_anomalia_registro ON zenda_pec.historico_anomalia (ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO);
