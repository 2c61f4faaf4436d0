select data_emissao_relatorio
  from nexor_pec.parametros
  where codigo_empresa = :codigo_empresa