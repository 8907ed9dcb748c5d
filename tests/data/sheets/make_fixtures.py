#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the sheet tests with other programs'
writers: Python's csv module and openpyxl. Usage: make_fixtures.py FOLDER"""
import csv
import datetime
import os
import sys

import openpyxl

out = sys.argv[1]

# CSV as Excel saves it with Turkish settings (';', Windows-1254 or UTF-8
# with a byte order mark) and with English ones (',', UTF-8).
rows = [
    ["Adı Soyadı", "T.C. Kimlik No", "Not"],
    ["Şükrü Öğüt", "10000000146", 'iki "tırnak"; bir ayraç'],
    ["İlkay Çağlar", "", "iki\nsatır"],
]
for name, delimiter, encoding in [("semicolon-1254.csv", ";", "cp1254"), ("semicolon-bom.csv", ";", "utf-8-sig"),
                                  ("comma-utf8.csv", ",", "utf-8")]:
    with open(os.path.join(out, name), "w", newline="", encoding=encoding) as f:
        csv.writer(f, delimiter=delimiter, lineterminator="\r\n").writerows(rows)

# A workbook in a typical office layout: a merged title row, Turkish headers
# (one merged over two columns), an empty row, dates, amounts and formulas.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Üyeler"
ws.append(["DERNEK ÜYE LİSTESİ"])
ws.merge_cells("A1:G1")
ws.append(["Sıra", "ADI SOYADI", "TC", "Doğum Tarihi", "Cep", "Aidat", "Telefonlar"])
ws.merge_cells("G2:H2")
ws.append([1, "Ayşe Yılmaz", "10000000146", datetime.date(1980, 2, 29), "0532 111 22 33", 1234.5, "a", "b"])
ws.append([])
ws.append([2, "Mehmet Öz", 12345678901, datetime.date(1975, 12, 31), "05321112234", "=F3*2", "c", "d"])
ws["D3"].number_format = "DD.MM.YYYY"
ws["D5"].number_format = "DD.MM.YYYY"
second = wb.create_sheet("Boş Sayfa")
second.append(["yalnız başlık"])
wb.save(os.path.join(out, "office.xlsx"))

# Long enough that values and shared strings cross the pieces the package
# parts are read in.
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["Adı Soyadı", "Kayıt No"])
for i in range(6000):
    ws.append(["Üye Adı Soyadı %05d" % i, i + 1])
wb.save(os.path.join(out, "long.xlsx"))

# Formulas with every kind of result, under a header merged over two
# columns: their writer's saved results are what a reader should see.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Formüller"
ws.append(["Adı Soyadı", "Hitap", "Kısa", "Aidat", "İki Katı", "Giriş", "Ertesi Gün", "Borçlu", "Hata"])
ws.merge_cells("I1:J1")
ws.append(["Ayşe Yılmaz", '=A2&" Hanım"', '=LOWER("ABC")&"-1"', 1234.5, "=D2*2", datetime.date(2020, 1, 31), "=F2+1",
           "=D2>1000", "=1/0"])
ws.append(["Uzun Yazı", '=REPT("ş",5000)'])
for cell in ("F2", "G2"):
    ws[cell].number_format = "DD.MM.YYYY"
wb.save(os.path.join(out, "formulas.xlsx"))
