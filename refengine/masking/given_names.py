"""Common given names in the languages people write mail in, and the family names that make a
given name that is also an ordinary word ("Will", "Rose", "Jordan") a person's name beside it:
the data the finder reads full names in running sentences by ("I talked to Michael Brown").

A hyphenated given name is listed whole ("Min-jun") or by its first part ("Jean" of "Jean-Marc")."""


def _words(text):
    return frozenset(text.split())


_ENGLISH = """
Aaron Abigail Adam Adrian Aidan Alan Albert Alex Alexander Alexandra Alexis Alfie Alfred Alice Alison
Alistair Allan Amanda Amelia Amy Andrea Andrew Andy Angela Angus Ann Anna Anne Annie Anthony Archie Arthur
Ashley Audrey Ava Barbara Barry Ben Benjamin Bernard Beth Bethany Betty Beverly Billy Bobby Brandon Brenda
Brendan Brian Bridget Bronwyn Bruce Bryan Caleb Callum Calvin Cameron Carl Caroline Catherine Cathy Charles
Charlie Charlotte Cheryl Chloe Chris Christina Christine Christopher Cindy Claire Clare Clive Colin Connor
Conor Craig Cynthia Dana Daniel Danielle Danny Darren Dave David Dean Debbie Deborah Debra Declan Denise
Dennis Derek Diana Diane Dominic Donald Donna Doris Dorothy Douglas Duncan Dylan Edward Eileen Eleanor
Elijah Elizabeth Ella Ellen Elliot Elliott Emily Emma Eric Ethan Evelyn Felix Fiona Frances Freddie Freya
Gareth Gary Gavin Gemma George Georgina Gerald Gillian Gordon Graham Greg Gregory Gwen Gwendolyn Hamish
Hannah Harold Harriet Harry Harvey Helen Henry Howard Ian Iain Imogen Isaac Isabel Isabella Isabelle Isla
Jacob Jacqueline Jake James Jamie Jane Janet Janice Jason Jeffrey Jenna Jennifer Jenny Jeremy Jerry Jesse
Jessica Jill Joan Joanna Joanne Joe Joel John Jonathan Joseph Josh Joshua Joyce Judith Judy Julia Julian
Julie Justin Karen Kate Katherine Kathleen Kathryn Katie Keith Kelly Kenneth Kerry Kevin Kieran Kimberly
Kirsty Kyle Larry Laura Lauren Lawrence Leah Leanne Leo Leonard Lewis Liam Linda Lindsay Lisa Liz Logan
Lorraine Louis Louise Lucas Lucy Luke Lydia Madeleine Madeline Malcolm Mandy Margaret Maria Marie Marilyn
Martha Martin Mary Matilda Matthew Maureen Megan Melanie Melissa Michael Michelle Molly Nancy Naomi Natalie
Natasha Nathan Nathaniel Neil Nicholas Nicola Nicole Nigel Noah Norman Oliver Olivia Oscar Owen Pamela
Patricia Patrick Paul Paula Percival Peter Philip Philippa Phillip Phoebe Poppy Rachel Ralph Randy Raymond
Rebecca Reginald Rhys Richard Robert Robin Roger Ronald Rosemary Roy Rupert Russell Ruth Ryan Sally
Samantha Samuel Sandra Sara Sarah Scott Sean Shannon Sharon Sheila Shirley Simon Siobhan Sophia Sophie
Stacey Stanley Stephanie Stephen Steve Steven Stuart Susan Tessa Theo Theodore Theresa Thomas Timothy Toby
Tony Tracy Trevor Tyler Valerie Vanessa Vincent Walter Wayne Wendy Wesley William Willie Wyatt Xavier
Yvonne Zachary Zoe Zoey Teddy Liza Meg Kath Nell Tess Abby Ellie Millie Rosie Jess Becky Vicky Nick
"""
_GERMAN = """
Andreas Anja Anke Annette Annika Benedikt Bernd Bettina Birgit Brigitte Carina Christiane Christoph
Claudia Cornelia Dagmar Daniela Dieter Dirk Dominik Doris Elke Emilia Fabian Florian Franziska Frieda
Friedrich Gabriele Gerhard Gisela Greta Günter Hans Heike Heinz Helga Helmut Henrik Hildegard Holger Horst
Ida Irmgard Jana Jens Johanna Johannes Jonas Jörg Jürgen Jutta Kai Karin Karl Katharina Katrin Kerstin
Klaus Lars Lea Lena Leon Leonie Lina Lukas Manfred Markus Marlene Martina Mathilda Matthias Maximilian
Monika Moritz Nils Niklas Nina Petra Philipp Rainer Ralf Renate Sabine Sebastian Silke Stefan Stefanie
Susanne Sven Svenja Tanja Tim Timo Tobias Ulrich Ulrike Ursula Uwe Volker Werner Wolfgang Heidi Ingrid
Uta Ute Gudrun Sigrid Hannelore Wilhelm Ludwig Konrad Rüdiger Torsten Thorsten Detlef Gunnar
"""
_FRENCH = """
Adèle Agnès Alain Amélie Anaïs Antoine Arnaud Aurélie Baptiste Béatrice Benoît Brigitte Camille Caroline
Cédric Céline Chantal Chloé Christophe Claire Clémence Clément Damien Delphine Didier Dominique Élise
Élodie Émile Émilie Éric Étienne Fabrice Françoise François Frédéric Geneviève Gérard Gilles Grégoire
Guillaume Hélène Hervé Hugo Inès Isabelle Jacques Jean Jeanne Jérôme Julien Juliette Laetitia Laurent Léa
Louise Luc Lucie Lucien Manon Marc Margaux Martine Mathieu Mathilde Mathis Maxime Mélanie Michel Monique
Nathalie Noémie Océane Odile Olivier Pascal Pauline Philippe Pierre Quentin René Romain Sandrine
Sébastien Solène Stéphane Stéphanie Sylvie Théo Thierry Valérie Véronique Virginie Yves Zoé Aurélien
Jean-Marc Jean-Pierre Jean-Luc Jean-Paul Jean-François Marie-Claire Marie-Hélène Anne-Marie Anne-Sophie
"""
_SPANISH_PORTUGUESE = """
Adrián Adriana Afonso Agustín Ainhoa Alba Alberto Alejandro Alicia Álvaro Amparo Ana Andrés Ángel Antonio
Beatriz Begoña Bruno Camila Carlos Carmen Claudia Conchi Consuelo Cristina Daniela Diego Duarte Eduardo
Elena Emilio Enrique Esteban Eva Fábio Felipe Fernanda Fernando Francisco Gabriela Gonçalo Gonzalo
Guadalupe Guillermo Gustavo Héctor Ignacio Iñigo Inés Irene Isabel Jaime Javier João Joaquín Jorge José
Juan Juliana Larissa Leire Leonardo Leticia Letícia Lorena Lucía Luciana Luis Luiz Maite Manuel Marcelo
Márcio Marcos María Mariana Mario Marta Martín Mateo Matías Miguel Mónica Montserrat Natalia Nicolás
Nuno Nuria Óscar Pablo Paloma Patricia Paulo Pedro Pilar Rafael Ramón Raquel Raúl Renata Ricardo Roberto
Rocío Rodrigo Rubén Rui Santiago Sebastián Sergio Silvia Sofía Soledad Susana Tatiana Teresa Thiago Tiago
Tomás Valentina Verónica Vicente Víctor Ximena Yolanda Alejandra Paola Lorenzo Rosario Joana Inês
"""
_ITALIAN = """
Alessandra Alessandro Alessia Antonella Arianna Aurora Benedetta Camilla Carla Carlo Caterina Cesare
Chiara Claudio Daniele Davide Domenico Donatella Edoardo Eleonora Elisa Emanuele Enrico Ettore Fabio
Fausto Federica Federico Filippo Francesca Francesco Franca Gabriele Gabriella Gaia Giacomo Gianluca
Gianni Ginevra Giorgia Giorgio Giovanna Giovanni Giulia Giulio Giuseppe Greta Ilaria Jacopo Loredana Luca
Luciano Ludovica Luigi Luisa Marco Margherita Martina Massimo Matteo Maurizio Michela Michele Monica Nicola
Noemi Ornella Paolo Patrizia Pietro Raffaele Riccardo Roberta Rosaria Salvatore Serena Simona Simone
Stefania Stefano Tommaso Ugo Valerio Veronica Vincenzo Vittoria Aldo Angelo Franco Sofia
"""
_DUTCH = """
Annemieke Anouk Arjen Astrid Bart Bram Cornelis Daan Els Femke Fleur Frits Gerrit Hanneke Henk Hendrik
Ilse Inge Isa Jacobus Jeroen Joke Joost Jos Kees Koen Lieke Lotte Luuk Maarten Marieke Marloes Mila
Mirjam Niels Noor Pieter Ria Roos Ruud Rutger Sander Sanne Saskia Sem Sterre Stijn Thijs Tineke Wilma
Willem Wim Wouter Jan Joris Sjoerd Bas Guus Floor Eline Esther
"""
_POLISH = """
Agnieszka Aleksandra Alicja Andrzej Artur Bartosz Beata Bożena Dariusz Dawid Dorota Edyta Elżbieta
Filip Grażyna Grzegorz Halina Henryk Irena Iwona Izabela Jacek Jadwiga Jakub Janusz Jarosław Jerzy
Joanna Justyna Kacper Kamil Karolina Kasia Katarzyna Kazimierz Kinga Krystyna Krzysztof Leszek Łukasz
Maciej Magdalena Małgorzata Marcin Marek Mariusz Mateusz Michał Oliwia Patryk Paulina Paweł Piotr
Przemysław Rafał Ryszard Stanisław Sylwia Szymon Tomasz Urszula Weronika Wiktoria Wojciech Zbigniew
Zofia Zuzanna Danuta Gosia Basia
"""
_NORDIC = """
Agnes Aino Alva Anders Anneli Antti Arne Axel Birgitta Bjørn Björn Britt Ebba Eirik Elsa Emil Erik Espen
Freja Fredrik Gustav Håkon Hanna Hanne Ingeborg Jesper Johan Jukka Juha Kari Karl Kirsten Klara Knut
Kristian Lennart Linnea Lise Liv Magnus Maja Margareta Mats Matti Mette Mikael Mikkel Mikko Morten Nanna
Olof Ole Oskar Päivi Per Ragnhild Rasmus Riikka Saga Sanna Signe Sigurd Silje Sindre Sofie Solveig Søren
Trond Tuula Ville Viktor Elisabeth Kerstin Lena Tor Einar Stig Leif Hilde Marit Tove Ulla
"""
_OTHER = """
Aarav Abhishek Aditi Aditya Aishwarya Ajay Akshay Amit Ananya Anil Anita Anjali Ankit Arjun Arun Ashok
Deepa Deepak Divya Ganesh Gaurav Harsh Isha Ishaan Karthik Kavita Kavya Krishna Lakshmi Mahesh Manoj
Meera Nandini Naveen Neha Nikhil Nisha Pallavi Pooja Pradeep Prakash Pranav Preeti Priya Radhika Rahul
Raj Rajesh Rajiv Rakesh Ramesh Ravi Rekha Ritu Riya Rohan Rohit Sai Sandeep Sanjay Saurabh Shalini
Shreya Siddharth Sneha Sonia Srinivas Sunil Sunita Suresh Swati Tanvi Varun Venkat Vijay Vikram Vinod
Vivaan Yogesh Ahmed Aisha Ali Amira Bilal Dalia Faisal Fatima Hamza Hana Hassan Huda Ibrahim Imran Jamal
Karim Khalid Layla Leila Mariam Mohammed Muhammad Mustafa Nadia Omar Rania Rashid Salma Sami Samir Tariq
Yasmin Yusuf Zainab Ahmet Mehmet Emre Burak Murat Elif Zeynep Ayşe Fatma Selin Deniz Dmitri Dimitri
Dmitry Sergei Sergey Alexei Alexey Ivan Vladimir Mikhail Nikolai Andrei Olga Tatiana Svetlana Irina
Ekaterina Anastasia Yulia Oksana Igor Oleg Yuri Boris Pavel Nikos Giorgos Kostas Dimitris Yannis Eleni
Katerina Chinedu Ngozi Oluwaseun Tunde Kwame Kofi Abena Thabo Sipho Zanele Amara Taro Hiroshi Takeshi
Kenji Yuki Yuko Akiko Haruki Kenta Daisuke Shota Yui Aoi Naoki Satoshi Makoto Kazuki Ryo Takumi Yuta
Yusuke Keiko Emi Mika Rina Ayaka Misaki Wei Ming Jing Xiao Hui Mei Ling Xin Minh Linh Huong Thanh Tuan
Min-jun Seo-yeon Ji-hoon Ji-woo Ha-eun Seo-jun Do-yun Ye-jin Su-bin Ji-min Hyun-woo Jae-won Sung-min
Young-ho Eun-ji Hye-jin Soo-jin Min-seo Ji-yeon Jin Hyun
"""
GIVEN = _words(_ENGLISH + _GERMAN + _FRENCH + _SPANISH_PORTUGUESE + _ITALIAN + _DUTCH + _POLISH + _NORDIC
               + _OTHER)

# Given names that are also ordinary words, places or things ("Will", "Rose Garden", "Jordan
# Valley", "Victoria Station", "Christian values"): a person's name in a sentence only beside a
# family name of the list below.
AMBIGUOUS = _words("""
Will May Mark Bill Grant Frank Hope Joy Faith Rose Pat Art Dawn Summer Chase Drew Guy Ray Rob Sandy Grace
Amber Holly Penny Ruby Lily Daisy June April August Rich Miles Gene Jack Max Don Sue Carol Bob Nick Jade
Iris Violet Olive Pearl Ivy Hazel Heather Crystal Autumn Winter Charity Patience Christian Austin Jordan
Florence Virginia Georgia Sydney Paris Victoria Madison Mercedes Hunter Mason Taylor Carter Parker Cooper
Spencer Wade Dale Glen Clay Cliff Heath Lane Reed Rod Stone Sterling Royal King Prince Duke Earl Major
Page Piper Sage Rowan Ash Brook Brooke River Rain Sky Star Storm Sunny Honey Cherry Angel Harmony Destiny
Lincoln Norman Marshall Warren Roos Floor Noor Saga Liv Per Tor Stig Kari Sem Bas Isa Sai Raj Can
Ali Mei Ling Jin Wei Ming Hui Xin
""")

# Family names common in the same languages: what makes an ambiguous given name before it a name.
FAMILY = _words("""
Smith Johnson Williams Brown Jones Miller Davis Wilson Anderson Taylor Thomas Moore Jackson Martin Lee
Thompson Harris Clark Lewis Robinson Walker Allen Wright Scott Adams Baker Nelson Carter Mitchell Roberts
Turner Phillips Campbell Parker Evans Edwards Collins Stewart Morris Murphy Rogers Morgan Cooper Peterson Reed
Bailey Kelly Howard Ward Cox Richardson Watson Bennett James Hughes Sanders Myers Ross Foster Powell Jenkins
Perry Russell Sullivan Fisher Henderson Coleman Simmons Patterson Jordan Reynolds Hamilton Graham Wallace Cole
Hayes Gibson Ellis Stevens Murray Marshall Owens Harrison McDonald Kennedy Wells Chapman Mason Palmer Webb
Robertson Holmes Lawrence Hudson Spencer Gardner Payne Pierce Berry Matthews Arnold Willis Watkins Olson
Carroll Duncan Snyder Andrews Harper Riley Armstrong Carpenter Weaver Greene Elliott Peters Kelley Franklin
Lawson Davies Owen Lloyd Griffiths Jenkins Kerr Walsh Byrne Ryan Doyle McCarthy Gallagher Lynch Quinn Kelly
Brennan O'Brien O'Sullivan O'Connor Nolan Müller Schmidt Schneider Fischer Weber Meyer Wagner Becker Schulz
Hoffmann Koch Richter Klein Schröder Neumann Schwarz Braun Zimmermann Krüger Hartmann Lange Werner Krause
Lehmann Köhler Vogt Bauer Bernard Dubois Robert Richard Petit Durand Leroy Moreau Simon Laurent Lefebvre
Lefèvre Michel Garcia David Bertrand Roux Vincent Fournier Morel Girard André Mercier Dupont Lambert Bonnet
Rousseau García González Rodríguez Fernández López Martínez Sánchez Pérez Gómez Jiménez Ruiz Hernández Díaz
Moreno Álvarez Romero Navarro Torres Gutiérrez Ramírez Flores Castro Ortiz Morales Silva Santos Oliveira Souza
Pereira Costa Ferreira Almeida Carvalho Rossi Russo Ferrari Esposito Bianchi Romano Colombo Ricci Marino Greco
Bruno Gallo Conti Giordano Mancini Rizzo Lombardi Moretti Jansen Bakker Visser Smit Meijer Mulder Nowak
Kowalski Wiśniewski Wójcik Kowalczyk Kamiński Lewandowski Zieliński Szymański Woźniak Andersson Johansson
Karlsson Nilsson Eriksson Larsson Olsson Persson Svensson Hansen Jensen Nielsen Pedersen Olsen Lindqvist
Lindgren Berg Kim Park Choi Jung Jeong Kang Cho Yoon Jang Lim Han Wang Zhang Liu Chen Yang Huang Zhao Zhou Sun
Zhu Guo Lin Wong Chan Leung Cheung Sato Suzuki Takahashi Tanaka Watanabe Ito Yamamoto Nakamura Kobayashi Kato
Yoshida Yamada Sasaki Matsumoto Inoue Kimura Patel Sharma Singh Kumar Gupta Shah Mehta Reddy Nair Iyer Rao
Joshi Menon Pillai Khan Nguyen Tran Pham Hoang Ivanov Petrov Kuznetsov Popov Novak Horvat Kovač Papadopoulos
""")

# Capitalised words that follow a given name in what names no one: places, buildings and things
# named after a person ("Victoria Station", "Elizabeth Street", "Jordan Valley"), days, months,
# languages, and the words that open a clause.
NOT_FAMILY = _words("""
Street St Road Rd Avenue Ave Drive Way Close Court Place Square Gardens Garden Station Line Airport Bridge
River Lake Valley Bay Beach Island Islands Mountain Mount Tower Centre Center Hospital Clinic School
College University Academy Institute Church Cathedral Chapel Museum Gallery Theatre Theater Hotel Inn
Restaurant Cafe Café Bar Club Stadium Arena Library Market Mall Quay Wharf Dock Terminal Port Harbour
Harbor City Town County State Province District Foundation Trust Fund Award Awards Prize Medal Cup Trophy
Festival Day Week Conference Summit Group Project Programme Program Team Office Building Room Suite Wing
Campus Estate Farm Lodge Cottage Manor Castle Palace Abbey Crescent Boulevard Highway Motorway Route
Tunnel Canal Falls Forest Heath Grove Row Mews Parade Terrace Walk Rise House
Monday Tuesday Wednesday Thursday Friday Saturday Sunday January February March April May June July August
September October November December English French German Spanish Italian Dutch Polish Portuguese Swedish
Danish Norwegian Finnish Chinese Japanese Korean Russian Greek Turkish Arabic Hindi
The A An And Or But Nor So Yet I We You He She They It My Our Your His Her Their Its This That These Those
If When While As At In On For From With By Of To Is Are Was Were Has Have Had Will Would Can Could Should
Please Thanks Thank Hi Hello Dear Regards Best Kind Yes No Not OK Ok Also Then Now Here There
Inc Ltd Corp Co LLC GmbH AG Limited Corporation Company Holdings Partners Associates Consulting Services
Solutions Systems Technologies Group Industries International Global
""")
