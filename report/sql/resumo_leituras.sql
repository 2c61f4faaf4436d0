SELECT /*PRG#8431*/ x.*
 FROM(
SELECT i.Id_Historico_Abertura_Camara,
       i.id_registro_abate,
       i.banda,
       i.valor_ph,
       i.resultado_classificacao  STATUS1 ,
       L.ID_LOTE_ABATE,
       L.SEQUENCIA LOTE,
       C.CODIGO_CAMARA,
       R.ID_IDADE,
       R.SEXO,
       R.ID_QUALIDADE ID_QUALIDADE,
       DA.ID_DESTINO_ABATE
  FROM nexor_pec.historico_abertura_camara_item i,
       nexor_pec.registro_abate r,
       nexor_pec.lote_abate l,
       nexor_pec.tipificacao_gado t ,
       nexor_pec.destino_abate da,
       NEXOR_MAT.CAMARA C,
       NEXOR_PEC.HISTORICO_ABERTURA_CAMARA H
 WHERE i.id_registro_abate = r.id_registro_abate
   AND r.id_lote_abate = l.id_lote_abate

   AND r.id_tipificacao = t.id_tipificacao_gado
   AND DA.ID_DESTINO_ABATE             = NVL(r.procedencia_ph, L.ID_DESTINO_ABATE)
   and i.banda = 1

   AND H.ID_CAMARA = C.ID_CAMARA
   AND H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA

   AND C.ATIVO = 1
   AND C.TIPO_CAMARA = 'C'
   AND H.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
   AND H.DATA_ABATE BETWEEN :DATA_INICIAL AND :DATA_FINAL

   AND (((:FILTRARCAMARA = 1) AND
         (C.CODIGO_CAMARA IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 2))) OR
        (:FILTRARCAMARA = 0))
   AND (((:FILTRARPROCEDENCIA = 1) AND
         (DA.SIGLA IN (SELECT CARACTER FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 3))) OR
        (:FILTRARPROCEDENCIA = 0))
   AND (((:FILTRARLOTE = 1) AND
         (L.SEQUENCIA IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 4))) OR
        (:FILTRARLOTE = 0))
   AND (((:FILTRARIDADE = 1) AND
         (R.ID_IDADE IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 6))) OR
        (:FILTRARIDADE = 0))
   AND (
      ((:SITUACAO = 0) AND (R.RESULTADO_CLASSIFICACAO = 'EX'))
      OR
      ((:SITUACAO = 1) AND (R.RESULTADO_CLASSIFICACAO <> 'EX'))
      OR
      (:SITUACAO = 2)
       )
 union all
 SELECT i.Id_Historico_Abertura_Camara,
       i.id_registro_abate,
       i.banda,
       i.valor_ph,
       i.resultado_classificacao  STATUS1 ,
       L.ID_LOTE_ABATE,
       L.SEQUENCIA LOTE,
       C.CODIGO_CAMARA,
       R.ID_IDADE,
       R.SEXO,
       R.ID_QUALIDADE_B ID_QUALIDADE,
       DA.ID_DESTINO_ABATE
  FROM nexor_pec.historico_abertura_camara_item i,
       nexor_pec.registro_abate r,
       nexor_pec.lote_abate l,
       nexor_pec.tipificacao_gado t ,
       nexor_pec.destino_abate da,
       NEXOR_MAT.CAMARA C,
       NEXOR_PEC.HISTORICO_ABERTURA_CAMARA H
 WHERE i.id_registro_abate = r.id_registro_abate
   AND r.id_lote_abate = l.id_lote_abate

   AND r.id_tipificacao = t.id_tipificacao_gado
   AND DA.ID_DESTINO_ABATE             = NVL(nvl(r.procedencia_ph_b,r.procedencia_ph), L.ID_DESTINO_ABATE)
   and i.banda = 2

   AND H.ID_CAMARA = C.ID_CAMARA
   AND H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA

   AND C.ATIVO = 1
   AND C.TIPO_CAMARA = 'C'
   AND H.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
   AND H.DATA_ABATE BETWEEN :DATA_INICIAL AND :DATA_FINAL

   AND (((:FILTRARCAMARA = 1) AND
         (C.CODIGO_CAMARA IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 2))) OR
        (:FILTRARCAMARA = 0))
   AND (((:FILTRARPROCEDENCIA = 1) AND
         (DA.SIGLA IN (SELECT CARACTER FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 3))) OR
        (:FILTRARPROCEDENCIA = 0))
   AND (((:FILTRARLOTE = 1) AND
         (L.SEQUENCIA IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 4))) OR
        (:FILTRARLOTE = 0))
   AND (((:FILTRARIDADE = 1) AND
         (R.ID_IDADE IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN WHERE CHAVE = 6))) OR
        (:FILTRARIDADE = 0))
   AND (
      ((:SITUACAO = 0) AND (R.RESULTADO_CLASSIFICACAO = 'EX'))
      OR
      ((:SITUACAO = 1) AND (R.RESULTADO_CLASSIFICACAO <> 'EX'))
      OR
      (:SITUACAO = 2)
       )
      )x