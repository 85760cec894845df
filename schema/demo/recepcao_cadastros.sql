-- Demo receiving dock, company 1: barcode layouts, settings, destinations, the
-- 40-character box label, a pallet model, a composition product, a supplier with its label layout and material codes, the dock
-- terminal. Ids 65000-65999.
-- 40-character labels: "0000", the box (10 digits), the plant (2 digits); the
-- received box number is the box followed by the plant. 12 characters: a box
-- number as announced (the boxes of a pallet label).
INSERT INTO zenda_pcp.parametro_codigo_barras (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE, DESCRICAO) VALUES (65001, 40, 'Etiqueta de caixa 40');
INSERT INTO zenda_pcp.item_parametro_codigo_barras (ID_ITEM_PARAMETRO_CODIGO_BARRA, ID_PARAMETRO_CODIGO_BARRAS, SEQUENCIA, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS, DESCRICAO) VALUES (65001, 65001, 1, 'NUMERO_CAIXA', 5, 10, 'Caixa');
INSERT INTO zenda_pcp.item_parametro_codigo_barras (ID_ITEM_PARAMETRO_CODIGO_BARRA, ID_PARAMETRO_CODIGO_BARRAS, SEQUENCIA, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS, DESCRICAO) VALUES (65002, 65001, 2, 'CODIGO_FABRICA', 15, 2, 'Fábrica');
INSERT INTO zenda_pcp.parametro_codigo_barras (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE, DESCRICAO) VALUES (65002, 12, 'Número da caixa');
INSERT INTO zenda_pcp.item_parametro_codigo_barras (ID_ITEM_PARAMETRO_CODIGO_BARRA, ID_PARAMETRO_CODIGO_BARRAS, SEQUENCIA, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS, DESCRICAO) VALUES (65003, 65002, 1, 'NUMERO_CAIXA', 1, 12, 'Caixa');
-- Receiving settings: life control on; DEMO may receive late boxes, EXPEDICAO not.
INSERT INTO zenda_ven.parametros (CODIGO_EMPRESA) SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM zenda_ven.parametros WHERE CODIGO_EMPRESA = 1);
UPDATE zenda_ven.parametros SET UTILIZA_CONTROLE_VIDA_RECEP = 1, ID_LAYOUT_TESTEIRA_RECEPCAO = NULL, TARA_RECEPCAO = 'S', UTILIZA_DATA_PRODUCAO_RECEPCAO = 1, UTILIZA_QTDE_PECAS_RECEPCAO = 1, UTILIZA_LEITURA_ETQ_FORNECEDOR = 1, ATIVA_CONTROLE_LOG_ETIQUETA = 0, IMPRIME_ETQ_CLIENTE_EXPEDICAO = 'N', ATIVAR_PESO_PALLET_EXPEDICAO = 0 WHERE CODIGO_EMPRESA = 1;
INSERT INTO zenda_pcp.parametros (CODIGO_EMPRESA) SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM zenda_pcp.parametros WHERE CODIGO_EMPRESA = 1);
UPDATE zenda_pcp.parametros SET DESMONTAR_PALLET_LER_ETQ_EXP = 0 WHERE CODIGO_EMPRESA = 1;
INSERT INTO zenda_pcp.parametro_numero_etiqueta (CODIGO_EMPRESA) SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM zenda_pcp.parametro_numero_etiqueta WHERE CODIGO_EMPRESA = 1);
UPDATE zenda_pcp.parametro_numero_etiqueta SET IMPRIME_EMPRESA = 1 WHERE CODIGO_EMPRESA = 1;
INSERT INTO zenda_ven.permissao_controle_vida_recep (CODIGO_EMPRESA, USUARIO) VALUES (1, 'DEMO');
-- Destinations: the storage chamber 02, the dock floor (no chamber), production.
INSERT INTO zenda_ven.destino_recepcao_produto (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO, TIPO_ESTOQUE, ID_CAMARA, PERMITE_INFORMAR_ENDERECO, ATIVO) VALUES (65001, 1, 'Estocagem 02', 'E', 2, 1, 1);
INSERT INTO zenda_ven.destino_recepcao_produto (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO, TIPO_ESTOQUE, ID_CAMARA, PERMITE_INFORMAR_ENDERECO, ATIVO) VALUES (65002, 2, 'Piso da doca', 'E', NULL, 0, 1);
INSERT INTO zenda_ven.destino_recepcao_produto (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO, TIPO_ESTOQUE, ID_CAMARA, PERMITE_INFORMAR_ENDERECO, ATIVO) VALUES (65003, 3, 'Desossa', 'P', NULL, 0, 1);
INSERT INTO zenda_ven.categoria_recepcao_produto (ID_CATEGORIA_RECEPCAO_PRODUTO, CODIGO_CATEGORIA, DESCRICAO) VALUES (65001, 1, 'Transferência entre unidades');
-- Template 650: the 40-character box label the dock reads ("0000", the box
-- number of 12 characters, 24 zeros), printed for a box by
-- TEstoque.GetEtiquetaProdutoZPL.
INSERT INTO zenda_ven.layout_exp (ID_LAYOUT_EXP, DESCRICAO, SQL, LAYOUT_ETIQUETA, ATIVO, NOVO_LAYOUT) VALUES (650, 'Etiqueta de caixa 40 posições', 'SELECT l.numero_caixa, ''0000'' || l.numero_caixa || ''000000000000000000000000'' codigo_barras, p.codigo_produto, p.descricao, TO_CHAR(l.peso, ''9999D000'') peso, TO_CHAR(l.data_validade, ''DD/MM/YYYY'') validade FROM zenda_pcp.lote_entrada l, zenda_ven.produto p WHERE l.numero_caixa = :numero_caixa AND p.sequencial_produto = l.sequencial_produto AND :id_idioma = 14 ORDER BY l.id_lote_entrada DESC', '^XA^CI28^FO40,40^A0N,40,40^FD<<CODIGO_PRODUTO>> <<DESCRICAO>>^FS^FO40,100^A0N,30,30^FDPeso: <<PESO>> kg  Val.: <<VALIDADE>>^FS^FO40,150^BCN,80,Y,N^FD<<CODIGO_BARRAS>>^FS^XZ', 1, 1);
-- Pallet model: one product, 12 boxes, boxes labelled with template 650.
INSERT INTO zenda_pcp.modelo_pallet (ID_MODELO_PALLET, DESCRICAO, TIPO, DESMONTAR_PALLET, ID_LAYOUT_PALLET, ID_LAYOUT_CAIXA, QUANTIDADE_PADRAO, QUANTIDADE_MINIMA, QUANTIDADE_MAXIMA) VALUES (65001, 'Pallet de 12 caixas', 'P', 0, NULL, 650, 12, 1, 14);
-- Composition 65001: a barbecue kit of picanha (11) and striploin (12); a box
-- of either read for the kit is received under the kit.
INSERT INTO zenda_ven.produto (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, SEQUENCIAL_LINHA, ID_EMBALAGEM, ID_GRUPO_PICKING, CODIGO_UNIDADE_MEDIDA, DIAS_VALIDADE, EMBALAGEM_COLETIVA, EMBALAGEM_INDIVIDUAL, QUANTIDADE_EMBALAGEM, EMITIR_ETIQUETA, IMPRIMIR_ETIQUETA_PRODUTO, FORMA_MOVIMENTACAO, FORMA_RECEBIMENTO, MOVIMENTACAO_PRODUCAO, PALETIZACAO_OBRIGATORIA, QUANTIDADE_CAIXA_PALLET, REGRA_SAIDA, PERMITE_PESO_PADRAO, PESO_LIQUIDO, LIMITE_PESO_MINIMO, LIMITE_PESO_MAXIMO, UTILIZA_GANCHEIRA, TARA_GANCHEIRA, UTILIZA_PRE_PESAGEM, TEMPO_INCUBACAO, TIPO_CLASSIFICACAO, PRINCIPAL, ROMANEIO_COMPOSICAO) VALUES (65001, '650001', 'Kit churrasco resfriado', 2, 2, 1, 1, 'KG', 60, 0.9, 0.05, 1, 1, 1, 'C', 'E', 'A', 1, 48, 'EL', 0, 20, 5, 30, 0, NULL, 0, 0, 'CXA', 0, 0);
INSERT INTO zenda_ven.composicao (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE) VALUES (65001, 65001, 11);
INSERT INTO zenda_ven.composicao (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE) VALUES (65002, 65001, 12);
-- Supplier 65001 with its GS1-like label layout and material codes.
INSERT INTO zenda_ven.entidade (CODIGO_ENTIDADE, NOME) VALUES (65001, 'Frigorífico Parceiro Ltda');
-- The sending plant of the transfers: company 2 as a business partner.
INSERT INTO zenda_ven.entidade (CODIGO_ENTIDADE, NOME) VALUES (65002, 'Frigorífico Tarvos Filial Norte Ltda');
INSERT INTO zenda_ven.layout_etiqueta_terceiros (ID_LAYOUT_ETIQUETA_TERCEIROS, DESCRICAO, LEITURAS) VALUES (65001, 'Parceiro 44 posições', 1);
INSERT INTO zenda_ven.layout_etiqueta_terc_campos (ID_LAYOUT_ETIQUETA_TERC_CAMPOS, ID_LAYOUT_ETIQUETA_TERCEIROS, TAMANHO_CODBAR, CAMPO, POSICAO, TAMANHO, FORMATO, CASAS_DECIMAIS) VALUES (65001, 65001, 44, 'CODIGO_MATERIAL', 3, 14, NULL, NULL);
INSERT INTO zenda_ven.layout_etiqueta_terc_campos (ID_LAYOUT_ETIQUETA_TERC_CAMPOS, ID_LAYOUT_ETIQUETA_TERCEIROS, TAMANHO_CODBAR, CAMPO, POSICAO, TAMANHO, FORMATO, CASAS_DECIMAIS) VALUES (65002, 65001, 44, 'PESO', 20, 6, '000000', 3);
INSERT INTO zenda_ven.layout_etiqueta_terc_campos (ID_LAYOUT_ETIQUETA_TERC_CAMPOS, ID_LAYOUT_ETIQUETA_TERCEIROS, TAMANHO_CODBAR, CAMPO, POSICAO, TAMANHO, FORMATO, CASAS_DECIMAIS) VALUES (65003, 65001, 44, 'DATA_PRODUCAO', 28, 6, 'YYMMDD', NULL);
INSERT INTO zenda_mat.fornecedor (CODIGO_FORNECEDOR, CODIGO_ENTIDADE, FORMA_RECEPCAO_PROD_MAT, SIF, ID_LAYOUT_ETIQUETA_TERCEIROS, UTILIZA_RASTREABILIDADE_ABATE) VALUES (65001, 65001, 1, '4321', 65001, 0);
INSERT INTO zenda_mat.material_fornecedor (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (2, 65001, '17891234000013');
INSERT INTO zenda_mat.transportadora (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) VALUES (65001, 'Transportes Serra Ltda');
-- The dock terminal; it addresses into chambers.
INSERT INTO zenda_pcp.parametro_balanca (ID_PARAMETRO_BALANCA, NOME_ESTACAO, CODIGO_EMPRESA, PORTA, PERMITE_ENDERECAR_CAMARA) VALUES (65001, 'DOCA01', 1, 'COM3', 1);
