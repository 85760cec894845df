-- The printer-graphics packages a label template uses.
CREATE TABLE zenda_ven.layout_exp_grf (
  ID_LAYOUT_EXP_GRF NUMBER(38) NOT NULL,
  ID_LAYOUT_EXP NUMBER(38),
  ID_PACOTE_GRF NUMBER(38),
  CONSTRAINT PK_LAYOUT_EXP_GRF PRIMARY KEY (ID_LAYOUT_EXP_GRF));
